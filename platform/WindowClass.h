// Top-level window classes across processes. A process that shows a window of
// class C holds an exclusive lock on "C.lock" in the layer's runtime folder
// ($XDG_RUNTIME_DIR, else the registry folder) for as long as it lives; the lock
// goes with the process, however it ends.
#pragma once

#include <string>
#include <string_view>

namespace pictaro::platform {

// Announces a window class while the object lives.
class WindowClassHolder {
 public:
  explicit WindowClassHolder(std::string_view className);
  ~WindowClassHolder();
  WindowClassHolder(const WindowClassHolder&) = delete;
  WindowClassHolder& operator=(const WindowClassHolder&) = delete;

  // False when another live process already holds the class.
  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

// True while some live process holds a window of the class.
bool FindWindow(std::string_view className);

// Where a process holding the class may listen for messages from others: a
// socket's path beside the class's lock (its folder exists once the class was
// held).
std::string WindowClassSocket(std::string_view className);

}  // namespace pictaro::platform

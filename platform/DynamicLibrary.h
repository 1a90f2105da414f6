// Dynamic libraries: loaded from the program's folder first and then through the
// system's library search, as the desktop loads a program's own libraries; entry
// points looked up by name.
#pragma once

#include <string>

namespace pictaro::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary() { Unload(); }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads folder/name, or when that does not load, name through the system's
  // search (never the current folder). False when neither loads; an empty
  // folder skips the first try.
  bool Load(const std::string& folder, const std::string& name);
  void Unload();

  bool Loaded() const { return FHandle != nullptr; }
  // The module handle the library may be told about.
  void* Handle() const { return FHandle; }
  // The address of an exported name; nullptr when the library lacks it.
  void* Symbol(const char* name) const;

 private:
  void* FHandle = nullptr;
};

}  // namespace pictaro::platform

// The change notifications of one folder, and optionally of all its sub-folders,
// on inotify. Changes are reported as a set of the five change kinds of the
// directory watcher, not one by one.
#pragma once

#include <atomic>
#include <map>
#include <string>

namespace pictaro {

// The change kinds, in the order of their index: a bit set 1 << index.
enum TChangeKind : int {
  ckFileName = 0,
  ckDirName = 1,
  ckAttributes = 2,
  ckSize = 3,
  ckLastWrite = 4,
};
inline constexpr int ChangeKindCount = 5;

class TChangeWatch {
 public:
  // stop is polled while a sub-folder created later is walked, so that walking
  // a large tree never delays a stop.
  explicit TChangeWatch(const std::atomic<bool>& stop) : FStop(stop) {}
  ~TChangeWatch();
  TChangeWatch(const TChangeWatch&) = delete;
  TChangeWatch& operator=(const TChangeWatch&) = delete;

  // Starts watching the folder itself; 0, or the errno value with which it failed.
  int Open(const std::string& pathName);
  // Adds the folder's sub-folders, now and whenever one is created or moved in;
  // 0, or the errno value with which it failed.
  int WatchSubtree();
  // The descriptor that becomes readable when changes are waiting.
  int Fd() const { return FFd; }
  // Reads every waiting change and adds its kinds to kinds; sub-folders created
  // or moved in are watched from then on. 0, or the errno value that ends the
  // watch (ENOENT once the folder itself is deleted or moved away).
  int ReadChanges(unsigned& kinds);

 private:
  int AddFolder(const std::string& path, bool isRoot);
  int AddTree(const std::string& path);
  void RemoveTree(const std::string& path);
  int HandleEvent(int wd, unsigned mask, const char* name, unsigned& kinds);

  const std::atomic<bool>& FStop;
  int FFd = -1;
  int FRootWd = -1;
  std::string FRootPath;
  bool FWatchSubtree = false;
  std::map<int, std::string> FFolders;  // watch descriptor -> folder path
};

}  // namespace pictaro

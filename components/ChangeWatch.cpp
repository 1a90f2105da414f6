/*
 * Watches a folder, and on request the tree below it, through one non-blocking inotify descriptor,
 * and gathers queued events into a bit set of change kinds. Open must come first, since it creates
 * the descriptor and the root watch that WatchSubtree and ReadChanges rely on. ReadChanges hands
 * each event to HandleEvent, which also keeps FFolders, the map from watch descriptor to path, in
 * step as folders appear, move or vanish. Failures come back as errno values, with 0 for success.
 */
#include "components/ChangeWatch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/DirHandle.h"

namespace pictaro {

namespace {

constexpr unsigned NameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// IN_ONLYDIR makes adding a watch fail for anything but a folder, and IN_EXCL_UNLINK silences
// files that were deleted but are still open.
constexpr unsigned WatchMask = NameChanges | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr unsigned AllKinds = (1u << ChangeKindCount) - 1;

constexpr unsigned Bit(TChangeKind kind) { return 1u << kind; }

// Changes of an entry of a watched folder, as change kinds.
unsigned KindsOf(unsigned mask) {
  unsigned kinds = 0;
  if (mask & NameChanges) kinds |= Bit(mask & IN_ISDIR ? ckDirName : ckFileName);
  if (mask & IN_ATTRIB) kinds |= Bit(ckAttributes);
  // IN_MODIFY does not tell whether the length changed, so a write counts as both kinds.
  if (mask & IN_MODIFY) kinds |= Bit(ckSize) | Bit(ckLastWrite);
  if (mask & IN_CLOSE_WRITE) kinds |= Bit(ckLastWrite);
  return kinds;
}

// Only a shortage of watches or memory ends the watch; a sub-folder that vanished
// or cannot be read is simply not watched.
bool IsFatal(int error) { return error == ENOSPC || error == ENOMEM || error == EMFILE; }

// The sub-folders of a folder, hidden ones included; links are not followed.
std::vector<std::string> SubFolders(const std::string& path) {
  std::vector<std::string> folders;
  const platform::DirHandle dir = platform::OpenDir(path);
  if (!dir) return folders;
  while (const dirent* item = readdir(dir.get())) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    bool isDir = item->d_type == DT_DIR;
    // Some file systems leave the type unknown, and then the entry itself is examined, without
    // following a link.
    if (item->d_type == DT_UNKNOWN) {
      struct stat st {};
      isDir = fstatat(dirfd(dir.get()), item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
              S_ISDIR(st.st_mode);
    }
    if (isDir) folders.push_back(path + "/" + name);
  }
  return folders;
}

}  // namespace

TChangeWatch::~TChangeWatch() {
  if (FFd >= 0) close(FFd);
}

int TChangeWatch::Open(const std::string& pathName) {
  FRootPath = pathName;
  FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FFd < 0) return errno;
  return AddFolder(pathName, true);
}

int TChangeWatch::WatchSubtree() {
  FWatchSubtree = true;
  return AddTree(FRootPath);
}

// The folder the user named may be a link; its sub-folders are never followed.
int TChangeWatch::AddFolder(const std::string& path, bool isRoot) {
  const int wd = inotify_add_watch(FFd, path.c_str(), WatchMask | (isRoot ? 0 : IN_DONT_FOLLOW));
  if (wd < 0) return errno;
  if (isRoot) FRootWd = wd;
  // For a folder already watched, inotify returns the same descriptor, so adding it again just
  // renews its path here.
  FFolders[wd] = path;
  return 0;
}

int TChangeWatch::AddTree(const std::string& path) {
  std::vector<std::string> todo = SubFolders(path);
  // A stop request ends the scan between folders with result 0, leaving the rest of the tree
  // unwatched.
  while (!todo.empty() && !FStop.load()) {
    const std::string folder = std::move(todo.back());
    todo.pop_back();
    // The watch is placed before the folder is listed, so a sub-folder created in between raises
    // an event instead of being missed. One seen both ways is harmless, as its descriptor stays
    // the same.
    const int error = AddFolder(folder, false);
    if (IsFatal(error)) return error;
    if (error) continue;
    for (std::string& sub : SubFolders(folder)) todo.push_back(std::move(sub));
  }
  return 0;
}

// A folder moved out of the tree keeps its watches otherwise.
void TChangeWatch::RemoveTree(const std::string& path) {
  // The slash keeps siblings apart: removing "/a/b" takes "/a/b/c" along but leaves "/a/bc".
  const std::string prefix = path + "/";
  for (auto it = FFolders.begin(); it != FFolders.end();) {
    if (it->first != FRootWd && (it->second == path || it->second.starts_with(prefix))) {
      // This queues an IN_IGNORED event for the descriptor. Its entry is erased at once, so
      // HandleEvent later finds no folder and drops the event.
      inotify_rm_watch(FFd, it->first);
      it = FFolders.erase(it);
    } else {
      ++it;
    }
  }
}

int TChangeWatch::ReadChanges(unsigned& kinds) {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t length = read(FFd, buffer, sizeof buffer);
    if (length < 0) {
      if (errno == EINTR) continue;
      // EAGAIN means the queue is empty, which is the normal way out of the loop.
      return errno == EAGAIN ? 0 : errno;
    }
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = event.len ? buffer + at + sizeof event : "";
      if (const int error = HandleEvent(event.wd, event.mask, name, kinds)) return error;
      // len includes the padding after the name, so a 16-byte header with len 16 moves on by 32
      // bytes.
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

int TChangeWatch::HandleEvent(int wd, unsigned mask, const char* name, unsigned& kinds) {
  if (mask & IN_Q_OVERFLOW) {  // changes were lost: any kind may have changed
    kinds |= AllKinds;
    return 0;
  }
  // Losing or moving the root ends the watch, because the stored paths all build on it.
  if (wd == FRootWd && (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) return ENOENT;
  const auto folder = FFolders.find(wd);
  if (folder == FFolders.end()) return 0;  // a sub-folder no longer watched
  if (mask & IN_IGNORED) {
    FFolders.erase(folder);
    return 0;
  }
  kinds |= KindsOf(mask);
  if (FWatchSubtree && (mask & IN_ISDIR) && *name) {
    const std::string path = folder->second + "/" + name;
    // A rename inside the tree arrives as a move from and a move to: the first drops the watches
    // under the old path, the second adds them under the new one.
    if (mask & IN_MOVED_FROM) RemoveTree(path);
    if (mask & (IN_CREATE | IN_MOVED_TO)) {
      const int error = AddFolder(path, false);
      if (IsFatal(error)) return error;
      // Sub-folders may have been made before this watch existed, as when a/b/c is created in one
      // go, so the new folder is scanned as well.
      if (!error) return AddTree(path);
    }
  }
  return 0;
}

}  // namespace pictaro

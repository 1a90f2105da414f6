// An open directory stream that is closed when its handle goes, whichever way
// the code that reads it returns.
#pragma once

#include <dirent.h>

#include <memory>
#include <string>

namespace pictaro::platform {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Empty (errno set) when the folder cannot be opened.
inline DirHandle OpenDir(const std::string& path) { return DirHandle(opendir(path.c_str())); }

}  // namespace pictaro::platform

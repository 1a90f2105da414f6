#include "outside/morvane/PartialFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace morvane {

PartialFile::~PartialFile() {
  if (FFd >= 0) close(FFd);
}

bool PartialFile::Open(const std::string& path, bool resume) {
  FSize = 0;
  if (resume) {
    // Only a plain file of this user's, with no other name: a link planted in
    // its place, or another file's second name, is never written to.
    FFd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (FFd >= 0 && fstat(FFd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        info.st_nlink == 1) {
      FSize = static_cast<std::uint64_t>(info.st_size);
      return true;
    }
    if (FFd >= 0) close(FFd);
    FFd = -1;
  }
  // Afresh: whatever holds the name goes, and a new file takes it.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  FFd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  return FFd >= 0;
}

void PartialFile::Begin(const std::string& path) {
  FPath = path;
  FHeld.clear();
  FSize = 0;
}

void PartialFile::Hold(const char* data, size_t length) {
  FHeld.append(data, length);
  FSize += length;
}

bool PartialFile::Create() {
  const std::string path = std::exchange(FPath, {});
  const std::string held = std::exchange(FHeld, {});
  return Open(path, false) && Append(held.data(), held.size());
}

bool PartialFile::Append(const char* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(FFd, data + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
    FSize += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool PartialFile::Truncate() {
  FSize = 0;
  if (InMemory()) {
    FHeld.clear();
    return true;
  }
  return ftruncate(FFd, 0) == 0;
}

bool PartialFile::Close() {
  if (InMemory() && !Create()) return false;
  const int fd = FFd;
  FFd = -1;
  return close(fd) == 0;
}

}  // namespace morvane

#include "outside/morvane/PartialFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace morvane {

PartialFile::~PartialFile() {
  if (fd_ >= 0) close(fd_);
}

bool PartialFile::Open(const std::string& path, bool resume) {
  const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (resume ? 0 : O_TRUNC);
  fd_ = open(path.c_str(), flags, 0644);
  if (fd_ < 0) return false;
  struct stat info {};
  if (fstat(fd_, &info) != 0) return false;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool PartialFile::Append(const char* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd_, data + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
    size_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool PartialFile::Truncate() {
  size_ = 0;
  return ftruncate(fd_, 0) == 0;
}

bool PartialFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  return close(fd) == 0;
}

}  // namespace morvane

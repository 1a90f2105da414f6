/*
 * Uses flock on one file per window class as the sign that the class is in use. A holder takes an
 * exclusive lock and keeps the descriptor open for its lifetime; FindWindow tries a shared lock on
 * the same file, and a refusal tells it there is a holder. The lock file stays behind afterwards,
 * since only the lock on it counts.
 */
#include "platform/WindowClass.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/PrivateFolder.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace pictaro::platform {

namespace {

std::string WindowClassDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime && runtime[0] == '/' ? runtime : RegistryDir();
  return ExcludeTrailingDelimiter(base) + "/pictaro-windows";
}

// The class name as a file name: bytes other than letters, digits, '-' and '_'
// become %HH, so no class name can reach outside the folder.
std::string ClassFileName(std::string_view className, std::string_view extension) {
  std::string name;
  for (char c : className) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_') {
      name += c;
    } else {
      name += '%';
      // High half first: '/' is 0x2F, so it becomes "%2F".
      name += HexDigits[byte >> 4];
      name += HexDigits[byte & 0xF];
    }
  }
  return WindowClassDir() + "/" + name + std::string(extension);
}

std::string LockFileName(std::string_view className) { return ClassFileName(className, ".lock"); }

int LockNonBlocking(int fd, int operation) {
  int result;
  do {
    result = flock(fd, operation | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

WindowClassHolder::WindowClassHolder(std::string_view className) {
  const std::string path = LockFileName(className);
  if (!MakePrivateFolder(WindowClassDir())) return;
  FFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A refused lock ends with FFd at -1, the same as a folder or file that cannot be made, so Held
  // is false in each case.
  if (FFd >= 0 && LockNonBlocking(FFd, LOCK_EX) != 0) {
    close(FFd);
    FFd = -1;
  }
}

WindowClassHolder::~WindowClassHolder() {
  if (FFd >= 0) close(FFd);
}

std::string WindowClassSocket(std::string_view className) {
  return ClassFileName(className, ".socket");
}

bool FindWindow(std::string_view className) {
  const int fd = open(LockFileName(className).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A shared lock lets several finders look at once without taking each other for a holder.
  const bool held = LockNonBlocking(fd, LOCK_SH) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace pictaro::platform

// Another process that holds the lock of a registry hive, as a busy or hung
// program would, until the object goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Registry.h"

namespace pictaro::test {

// A forked child opens the lock file and keeps an flock on it; the constructor waits for its byte
// on the pipe, so Locked is true only once the lock is held.
class HiveLockHolder {
 public:
  explicit HiveLockHolder(platform::Hive hive) {
    std::filesystem::create_directories(platform::RegistryDir());
    const std::string path = platform::RegistryDir() + (hive == platform::Hive::CurrentUser
                                                            ? "/HKEY_CURRENT_USER.lock"
                                                            : "/HKEY_LOCAL_MACHINE.lock");
    int ready[2];
    if (pipe(ready) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      // Opened after the fork, so the lock belongs to the child's own open file and ends with it.
      const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      if (write(ready[1], "x", 1) != 1) _exit(1);
      for (;;) pause();
    }
    char byte = 0;
    FLocked = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    close(ready[1]);
  }
  ~HiveLockHolder() {
    // kill with -1 would signal every process it may reach, so a failed pipe or fork stops here.
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    // Waits until the child is gone, so the lock is free when the destructor returns.
    waitpid(FPid, nullptr, 0);
  }
  HiveLockHolder(const HiveLockHolder&) = delete;
  HiveLockHolder& operator=(const HiveLockHolder&) = delete;
  bool Locked() const { return FLocked; }

 private:
  pid_t FPid = -1;
  bool FLocked = false;
};

}  // namespace pictaro::test

// Runs a check as a user who cannot write everywhere: the tests themselves may
// run as root (CI does), for whom every folder is writable. As root the check
// runs in a child process under the unprivileged user "nobody" (65534); the
// folders it needs must be reachable by that user. Otherwise it runs here.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace pictaro::test {

inline constexpr uid_t NobodyId = 65534;

// The check's result; false also when the child could not be started or could
// not drop its privileges.
inline bool AsUnprivilegedUser(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace pictaro::test

#include "platform/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace pictaro::platform {

namespace {

// Collects the started program's exit in the background, so it never stays
// behind as a zombie and no one waits for it.
void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the program still runs, and is reaped when we exit.
  }
}

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawnattr_init(&FAttr);
    posix_spawn_file_actions_init(&FActions);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&FActions);
    posix_spawnattr_destroy(&FAttr);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // A session of its own, a clean signal state, and no input from ours.
  bool Detach() {
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return posix_spawnattr_setflags(&FAttr, flags) == 0 &&
           posix_spawnattr_setsigmask(&FAttr, &none) == 0 &&
           posix_spawnattr_setsigdefault(&FAttr, &defaults) == 0 &&
           posix_spawn_file_actions_addopen(&FActions, 0, "/dev/null", O_RDONLY, 0) == 0;
  }

  const posix_spawnattr_t* Attributes() const { return &FAttr; }
  const posix_spawn_file_actions_t* Actions() const { return &FActions; }

 private:
  posix_spawnattr_t FAttr;
  posix_spawn_file_actions_t FActions;
};

// Runs file (looked up in PATH when searchPath) with args as its argument list,
// detached; no shell is involved, so no argument is ever read as a command.
// The process, or -1 when it could not be started.
pid_t SpawnDetached(const std::string& file, std::vector<std::string> args, bool searchPath) {
  SpawnSettings settings;
  if (!settings.Detach()) return -1;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto spawn = searchPath ? posix_spawnp : posix_spawn;
  if (spawn(&pid, file.c_str(), settings.Actions(), settings.Attributes(), argv.data(), environ) !=
      0) {
    return -1;
  }
  return pid;
}

bool SpawnAndForget(const std::string& file, std::vector<std::string> args, bool searchPath) {
  const pid_t pid = SpawnDetached(file, std::move(args), searchPath);
  if (pid < 0) return false;
  ReapInBackground(pid);
  return true;
}

}  // namespace

bool StartProgram(const std::string& executable) {
  return SpawnAndForget(executable, {executable}, false);
}

bool ShellOpen(const std::string& target) {
  return SpawnAndForget("xdg-open", {"xdg-open", target}, true);
}

int ShellOpenWatched(const std::string& target) {
  return SpawnDetached("xdg-open", {"xdg-open", target}, true);
}

std::optional<bool> OpenerEnded(int process) {
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(process, &status, WNOHANG);
  } while (ended < 0 && errno == EINTR);
  if (ended == 0) return std::nullopt;
  // A process that cannot be collected any more ended long ago, unseen.
  if (ended < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace pictaro::platform

// A virtual X display of the test's own (Xvfb, on a display number it picks
// itself), so the real program can be run with real windows, and its boxes
// answered with the keyboard as a user would (xdotool).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/Wait.h"

extern char** environ;

namespace pictaro::test {

class XDisplay {
 public:
  XDisplay() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(pipeFds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                     "0",    "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&FServer, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) FServer = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    // The server writes its display number and a line feed once it takes
    // connections; the whole line is read before the pipe is closed (a server
    // writing into a closed pipe would die of it).
    std::string number;
    char c = 0;
    while (FServer > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (!number.empty()) FName = ":" + number;
  }
  ~XDisplay() {
    if (FServer <= 0) return;
    kill(FServer, SIGTERM);
    waitpid(FServer, nullptr, 0);
  }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // ":N"; empty when no server could be started.
  const std::string& Name() const { return FName; }

  // The first visible window whose title is exactly title, once one shows;
  // empty when none does within the timeout.
  std::string AwaitWindow(const std::string& title,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30)) const {
    std::string window;
    WaitUntil(
        [&] {
          window = Run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
          window = window.substr(0, window.find('\n'));
          return !window.empty();
        },
        timeout, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    return window;
  }
  // Gives the window the keyboard and presses the key there ("Return", "Escape").
  void PressKey(const std::string& window, const std::string& key) const {
    Run("xdotool windowfocus --sync " + window + " key " + key + " 2>/dev/null");
  }
  // Presses the key in the window until the window is gone (a key pressed
  // before a new window takes the keyboard is lost); false when it stays.
  bool Answer(const std::string& window, const std::string& key,
              std::chrono::milliseconds timeout = std::chrono::seconds(30)) const {
    return WaitUntil(
        [&] {
          if (!Exists(window)) return true;
          PressKey(window, key);
          return false;
        },
        timeout, [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
  }
  // Whether the window still exists.
  bool Exists(const std::string& window) const {
    return !Run("xdotool getwindowname " + window + " 2>/dev/null").empty();
  }

 private:
  // Runs a command line of the test's own with this display; its output.
  std::string Run(const std::string& command) const {
    std::string output;
    if (FILE* pipe = popen(("DISPLAY=" + FName + " " + command).c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
      pclose(pipe);
    }
    return output;
  }

  pid_t FServer = -1;
  std::string FName;
};

}  // namespace pictaro::test

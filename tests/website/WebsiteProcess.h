// The web site program started by a test, its output read through a pipe.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace website::test {

// Starts the program with args and reads the first line it prints (its
// address) into firstLine; the child's process id, -1 when none started.
inline pid_t StartWebsite(const std::vector<std::string>& args, std::string& firstLine) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::vector<char*> argv{const_cast<char*>(WEBSITE_EXE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(WEBSITE_EXE, argv.data());
    _exit(127);
  }
  close(out[1]);
  firstLine.clear();
  char c;
  while (pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') firstLine += c;
  close(out[0]);
  return pid;
}

}  // namespace website::test

// Runs pictaro-probe as the user runs it and keeps what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/Files.h"
#include "tests/TempDir.h"

namespace pictaro::test {

struct ProbeRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs the probe with the arguments (paths of a test folder, no quoting needed).
inline ProbeRun Probe(const TempDir& dir, const std::string& args) {
  const std::string errFile = dir / "stderr.txt";
  const std::string command = std::string(PICTARO_PROBE) + " " + args + " 2>" + errFile;
  ProbeRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.Out.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_TRUE(platform::ReadWholeFile(errFile, run.Err));
  return run;
}

}  // namespace pictaro::test

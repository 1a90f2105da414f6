/*
 * Runs the regtool binary through the shell and checks its exit status and standard output against
 * a table of steps. The steps share one temporary configuration folder and run in order, so a get
 * relies on the set before it. A last read through RegReadDword shows that the library sees what
 * the tool wrote.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Registry.h"
#include "tests/TempDir.h"

namespace pictaro::platform {
namespace {

struct Result {
  int Status = -1;
  std::string Out;
};

// Runs regtool with the arguments (already quoted for the shell).
Result Regtool(const std::string& arguments) {
  Result result;
  FILE* pipe = popen((std::string(REGTOOL_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
  // Status keeps its initial -1 here, as it does for a process that ended without an exit code, so
  // neither can match an expected 0, 1 or 2.
  if (!pipe) return result;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Out.append(buffer, n);
  const int status = pclose(pipe);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(Regtool, SetsShowsAndReportsMissingValues) {
  test::TempDir config;
  // The child process inherits this variable, so it has to be set before the first step runs.
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  // Numbers go in as decimal or hexadecimal and come out as eight hexadecimal digits: 42 is shown
  // as 0x0000002A.
  const struct {
    std::string Arguments;
    int Status;
    std::string Out;
  } steps[] = {
      {"set-dword HKCU 'Software\\Zelmor\\Pictaro' NextID 0x10000003", 0, ""},
      {"get HKEY_CURRENT_USER 'software\\zelmor\\pictaro' nextid", 0, "0x10000003\n"},
      {"set-dword HKCU K D 42", 0, ""},
      {"get HKCU K D", 0, "0x0000002A\n"},
      {"set-string HKLM 'SOFTWARE\\App Paths\\Morvane.exe' '' /opt/m/morvane", 0, ""},
      {"get HKLM 'SOFTWARE\\App Paths\\Morvane.exe' ''", 0, "/opt/m/morvane\n"},
      {"get HKLM 'SOFTWARE\\App Paths\\Morvane.exe' Other", 1, ""},
      {"dump HKLM", 0,
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\App Paths\\Morvane.exe\n"
       "  (default) = string \"/opt/m/morvane\"\n"},
      {"set-dword HKCU K D notanumber", 2, ""},
      {"get HKXX K D", 2, ""},
      {"", 2, ""},
  };
  for (const auto& step : steps) {
    const Result result = Regtool(step.Arguments);
    EXPECT_EQ(result.Status, step.Status) << step.Arguments;
    EXPECT_EQ(result.Out, step.Out) << step.Arguments;
  }
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, "Software\\Zelmor\\Pictaro", "NextID").Value,
            0x10000003u);
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pictaro::platform

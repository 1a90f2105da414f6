#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Registry.h"
#include "tests/TempDir.h"

namespace pictaro::platform {
namespace {

struct Result {
  int status = -1;
  std::string out;
};

// Runs regtool with the arguments (already quoted for the shell).
Result Regtool(const std::string& arguments) {
  Result result;
  FILE* pipe = popen((std::string(REGTOOL_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
  if (!pipe) return result;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(Regtool, SetsShowsAndReportsMissingValues) {
  test::TempDir config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  const struct {
    std::string arguments;
    int status;
    std::string out;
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
    const Result result = Regtool(step.arguments);
    EXPECT_EQ(result.status, step.status) << step.arguments;
    EXPECT_EQ(result.out, step.out) << step.arguments;
  }
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, "Software\\Zelmor\\Pictaro", "NextID").Value,
            0x10000003u);
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pictaro::platform

// The download manager installed for everyone: its data folders go to the
// user's own data folder, and what it registers there starts it again on that
// folder, as the submitting program's offer to start it does.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/NMJobs.h"
#include "platform/Files.h"
#include "platform/InstallPlace.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/morvane/Harness.h"

namespace morvane::test {
namespace {

namespace platform = pictaro::platform;
using pictaro::test::EveryEntry;
using pictaro::test::TempDir;

pid_t StartProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// True once the process has taken the stop signals over (it blocks them and
// reads them from a descriptor): from then on SIGTERM stops it cleanly.
bool TakesStopSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  }
  return false;
}

int ExitStatus(pid_t pid) {
  int status = -1;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MorvaneInstalledForEveryone, KeepsItsDataInTheUsersDataFolder) {
  TempDir temp;
  for (const char* sub : {"install", "config", "data", "run"}) mkdir((temp / sub).c_str(), 0700);
  setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (temp / "run").c_str(), 1);
  unsetenv("MORVANE_HOME");
  const std::string program = temp / "install/morvane";
  std::filesystem::copy_file(MORVANE_EXE, program);
  pictaro::test::WriteBytes(temp / "install/" + platform::ForEveryoneMarker);

  ASSERT_EQ(ExitStatus(StartProcess({program, "--register"})), 0);
  const std::string data = temp / "data/morvane";
  for (const char* sub : {"Data/Jobs", "Data/State", "Data/Partial"})
    EXPECT_TRUE(platform::DirectoryExists(data + "/" + sub)) << sub;
  EXPECT_EQ(EveryEntry(temp / "install"),
            (std::vector<std::string>{platform::ForEveryoneMarker, "morvane"}));
  // The submitting program finds it there.
  EXPECT_EQ(pictaro::GetNMExePath(), data + "/morvane");
  EXPECT_EQ(pictaro::GetJobsDir(), data + "/Data/Jobs/");

  // Started as the submitting program starts it: the registered executable,
  // without arguments.
  const pid_t pid = StartProcess({pictaro::GetNMExePath()});
  ASSERT_GT(pid, 0);
  const bool running = Morvane::WaitFor([&] { return TakesStopSignals(pid); });
  EXPECT_TRUE(running);
  EXPECT_TRUE(platform::FindWindow("TBasket"));
  EXPECT_TRUE(platform::FileExists(data + "/Data/morvane.lock"));
  kill(pid, running ? SIGTERM : SIGKILL);
  EXPECT_EQ(ExitStatus(pid), 0);
  EXPECT_EQ(EveryEntry(temp / "install"),
            (std::vector<std::string>{platform::ForEveryoneMarker, "morvane"}));
}

}  // namespace
}  // namespace morvane::test

// The program as a user starts it: a copy of the executable in a folder of its
// own, run as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "jobs/NMJobs.h"
#include "platform/Files.h"
#include "platform/InstallPlace.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

using namespace std::chrono_literals;
using test::ReadBytes;
using test::TempDir;

// True once the process has its handler for the signal in place.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
  }
  return false;
}

template <typename Condition>
bool WaitFor(Condition done, std::chrono::seconds timeout = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(Program, ACopyIsAnInstallationOfItsOwnAndSigtermClosesItAsExitDoes) {
  TempDir install, config, runtime;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  chmod(runtime.Path().c_str(), 0700);
  const std::string program = install / "pictaro";
  std::filesystem::copy_file(PICTARO_PROGRAM, program);
  std::filesystem::copy_file(PICTARO_ADVERT, install / "advert.dll");
  platform::RegWriteString(platform::Hive::LocalMachine,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe",
                           "", program);
  platform::WindowClassHolder running(NMWindowClass);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_TRUE(WaitFor([&] { return Catches(pid, SIGTERM); }));
  EXPECT_TRUE(platform::DirectoryExists(install / "Temp"));
  EXPECT_TRUE(platform::DirectoryExists(install / "Projects"));
  EXPECT_TRUE(platform::FileExists(install / "PicIdx.htm"));
  EXPECT_FALSE(platform::FileExists(install / "pictaro.ini"));

  kill(pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string settings = ReadBytes(install / "pictaro.ini");
  EXPECT_NE(settings.find("ProjDir=" + install.Path() + "/Projects/\r\n"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("ThumbSize=64\r\n"), std::string::npos) << settings;
}

// Installed for everyone (the package marks its folder so): the user's files
// go to their own data folder, made at the first start; the program folder is
// only read.
TEST(Program, InstalledForEveryoneKeepsTheUsersFilesInTheirDataFolder) {
  TempDir install, config, runtime, dataHome;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
  chmod(runtime.Path().c_str(), 0700);
  const std::string program = install / "pictaro";
  std::filesystem::copy_file(PICTARO_PROGRAM, program);
  std::filesystem::copy_file(PICTARO_ADVERT, install / "advert.dll");
  test::WriteBytes(install / platform::ForEveryoneMarker);
  platform::RegWriteString(platform::Hive::LocalMachine,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe",
                           "", program);
  platform::WindowClassHolder running(NMWindowClass);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_TRUE(WaitFor([&] { return Catches(pid, SIGTERM); }));
  const std::string data = dataHome / "pictaro";
  EXPECT_TRUE(platform::DirectoryExists(data + "/Temp"));
  EXPECT_TRUE(platform::DirectoryExists(data + "/Projects"));
  EXPECT_TRUE(platform::FileExists(data + "/PicIdx.htm"));

  kill(pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string settings = ReadBytes(data + "/pictaro.ini");
  EXPECT_NE(settings.find("ProjDir=" + data + "/Projects/\r\n"), std::string::npos) << settings;
  EXPECT_EQ(test::EveryEntry(install.Path()),
            (std::vector<std::string>{"advert.dll", platform::ForEveryoneMarker, "pictaro"}));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace pictaro

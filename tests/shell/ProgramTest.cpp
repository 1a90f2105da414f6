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
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/Wait.h"

namespace pictaro {
namespace {

using namespace std::chrono_literals;
using test::ReadBytes;
using test::TempDir;
using test::WaitUntil;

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
  ASSERT_TRUE(WaitUntil([&] { return Catches(pid, SIGTERM); }, 60s));
  EXPECT_TRUE(platform::DirectoryExists(install / "Temp"));
  EXPECT_TRUE(platform::DirectoryExists(install / "Projects"));
  EXPECT_TRUE(platform::FileExists(install / "PicIdx.htm"));
  EXPECT_FALSE(platform::FileExists(install / "pictaro.ini"));

  kill(pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60s));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string settings = ReadBytes(install / "pictaro.ini");
  EXPECT_NE(settings.find("ProjDir=" + install.Path() + "/Projects/\r\n"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("ThumbSize=64\r\n"), std::string::npos) << settings;
}

}  // namespace
}  // namespace pictaro

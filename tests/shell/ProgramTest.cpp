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
#include <memory>
#include <thread>
#include <vector>

#include "jobs/NMJobs.h"
#include "platform/Files.h"
#include "platform/InstallPlace.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/Wait.h"
#include "tests/XDisplay.h"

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

// A copy of the program in a folder of its own, with a registry and a runtime
// folder of the test's own.
class Program : public testing::Test {
 protected:
  Program() {
    setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", FRuntime.Path().c_str(), 1);
    chmod(FRuntime.Path().c_str(), 0700);
    std::filesystem::copy_file(PICTARO_PROGRAM, FProgram);
    std::filesystem::copy_file(PICTARO_ADVERT, FInstall / "advert.dll");
  }
  ~Program() override {
    for (const pid_t pid : FStarted) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // The download manager installed (the program itself stands in for its
  // executable) and running.
  void InstallDownloadManager() {
    platform::RegWriteString(platform::Hive::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe",
                             "", FProgram);
    FRunning = std::make_unique<platform::WindowClassHolder>(NMWindowClass);
  }
  // Starts the program offscreen, or on display when one is given.
  pid_t Start(const std::string& display = "") {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("QT_QPA_PLATFORM", display.empty() ? "offscreen" : "xcb", 1);
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
      execl(FProgram.c_str(), FProgram.c_str(), nullptr);
      _exit(127);
    }
    if (pid > 0) FStarted.push_back(pid);
    return pid;
  }
  // The program's exit status once it ended by itself; -1 when it did not.
  int Ended(pid_t pid) {
    int status = -1;
    if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60s)) return -1;
    std::erase(FStarted, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  TempDir FInstall, FConfig, FRuntime;
  const std::string FProgram = FInstall / "pictaro";
  std::unique_ptr<platform::WindowClassHolder> FRunning;
  std::vector<pid_t> FStarted;
};

TEST_F(Program, ACopyIsAnInstallationOfItsOwnAndSigtermClosesItAsExitDoes) {
  TempDir& install = FInstall;
  InstallDownloadManager();
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Catches(pid, SIGTERM); }, 60s));
  EXPECT_TRUE(platform::DirectoryExists(install / "Temp"));
  EXPECT_TRUE(platform::DirectoryExists(install / "Projects"));
  EXPECT_TRUE(platform::FileExists(install / "PicIdx.htm"));
  EXPECT_FALSE(platform::FileExists(install / "pictaro.ini"));

  kill(pid, SIGTERM);
  EXPECT_EQ(Ended(pid), 0);
  const std::string settings = ReadBytes(install / "pictaro.ini");
  EXPECT_NE(settings.find("ProjDir=" + install.Path() + "/Projects/\r\n"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("ThumbSize=64\r\n"), std::string::npos) << settings;
}

TEST_F(Program, WithoutADownloadManagerItEndsOnceItsBoxesAreAnswered) {
  test::XDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb could not start";
  const pid_t pid = Start(display.Name());
  ASSERT_GT(pid, 0);
  // The error box, then the offer to start the download manager: each waits
  // for its answer, and the program then ends by itself.
  for (const char* answer : {"Return", "Escape"}) {
    SCOPED_TRACE(answer);
    const std::string box = display.AwaitWindow("Pictaro");
    ASSERT_FALSE(box.empty()) << "no box showed";
    ASSERT_TRUE(display.Answer(box, answer));
  }
  EXPECT_EQ(Ended(pid), 0);
}

TEST_F(Program, ASecondCopyOnTheSameFolderSaysSoAndEnds) {
  InstallDownloadManager();
  const pid_t first = Start();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitUntil([&] { return Catches(first, SIGTERM); }, 60s));
  // What a start-up writes; a second copy must not start up at all.
  std::filesystem::remove(FInstall / "PicIdx.htm");

  test::XDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb could not start";
  const pid_t second = Start(display.Name());
  const std::string box = display.AwaitWindow("Pictaro");
  ASSERT_FALSE(box.empty()) << "the second copy showed no box";
  EXPECT_TRUE(display.Answer(box, "Return"));
  EXPECT_EQ(Ended(second), 0);
  EXPECT_FALSE(platform::FileExists(FInstall / "PicIdx.htm"));
  EXPECT_EQ(kill(first, 0), 0) << "the running copy ended";

  // Once the first copy has ended, however it ends, a new one starts.
  kill(first, SIGKILL);
  Ended(first);
  const pid_t third = Start();
  EXPECT_TRUE(WaitUntil([&] { return Catches(third, SIGTERM); }, 60s));
  EXPECT_TRUE(platform::FileExists(FInstall / "PicIdx.htm"));
}

// Installed for everyone (the package marks its folder so): the user's files
// go to their own data folder, made at the first start; the program folder is
// only read.
TEST_F(Program, InstalledForEveryoneKeepsTheUsersFilesInTheirDataFolder) {
  TempDir dataHome;
  setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
  test::WriteBytes(FInstall / platform::ForEveryoneMarker);
  InstallDownloadManager();
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Catches(pid, SIGTERM); }, 60s));
  const std::string data = dataHome / "pictaro";
  EXPECT_TRUE(platform::DirectoryExists(data + "/Temp"));
  EXPECT_TRUE(platform::DirectoryExists(data + "/Projects"));
  EXPECT_TRUE(platform::FileExists(data + "/PicIdx.htm"));

  kill(pid, SIGTERM);
  EXPECT_EQ(Ended(pid), 0);
  const std::string settings = ReadBytes(data + "/pictaro.ini");
  EXPECT_NE(settings.find("ProjDir=" + data + "/Projects/\r\n"), std::string::npos) << settings;
  EXPECT_EQ(test::EveryEntry(FInstall.Path()),
            (std::vector<std::string>{"advert.dll", platform::ForEveryoneMarker, "pictaro"}));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace pictaro

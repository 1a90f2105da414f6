#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "components/DirWatch.h"
#include "tests/FileBytes.h"
#include "tests/GuiAnswers.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

using test::TempDir;
using test::WriteBytes;
using namespace std::chrono_literals;

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};
const testing::Environment* const qtEnvironment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the event loop until done() holds or the deadline passes.
bool ProcessUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QEventLoop loop;
    QTimer::singleShot(5ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Runs everything queued for the main thread so far.
void ProcessQueued() {
  bool reached = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(ProcessUntil([&] { return reached; }));
}

size_t CountEntries(const char* folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}
size_t OpenFds() { return CountEntries("/proc/self/fd"); }
size_t Threads() { return CountEntries("/proc/self/task"); }
std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(entry.path().filename());
  return ids;
}

// A watcher of a temporary folder that counts every kind of event.
class DirWatchTest : public testing::Test {
 protected:
  DirWatchTest() {
    watch.SetPathName(dir.Path());
    watch.OnFileNameChanged = [this](TDirWatch* sender) {
      EXPECT_EQ(sender, &watch);
      ++fileEvents;
    };
    watch.OnDirNameChanged = [this](TDirWatch*) { ++dirEvents; };
  }

  // Creates a folder as a marker and waits for its event: every change made
  // before has been handed over by then, since lower kinds go first.
  void WaitForMarker() {
    const int before = dirEvents;
    mkdir((dir / ("marker" + std::to_string(markers++))).c_str(), 0755);
    ASSERT_TRUE(ProcessUntil([&] { return dirEvents > before; }));
  }

  TempDir dir;
  TDirWatch watch;
  test::GuiAnswers prompter;
  int fileEvents = 0, dirEvents = 0, markers = 0;
};

TEST(DirWatch, PathNameLosesOneTrailingSeparator) {
  const struct {
    const char* set;
    const char* stored;
  } cases[] = {{"/a/b/", "/a/b"}, {"/a/b", "/a/b"}, {"", ""}, {"/a/b//", "/a/b/"}, {"/", ""}};
  for (const auto& c : cases) {
    TDirWatch watch;
    watch.SetPathName(c.set);
    EXPECT_EQ(watch.PathName(), c.stored) << c.set;
  }
}

// A restart ends the worker and starts another: a new thread.
TEST_F(DirWatchTest, OnlyAChangedSettingRestartsTheWorker) {
  watch.SetActive(true);
  const std::set<std::string> threads = ThreadIds();
  watch.SetPathName(dir.Path() + "/");
  watch.SetWatchSubtree(false);
  EXPECT_EQ(ThreadIds(), threads);
  watch.SetWatchSubtree(true);
  EXPECT_NE(ThreadIds(), threads);
  EXPECT_EQ(ThreadIds().size(), threads.size());
}

TEST_F(DirWatchTest, CreateAndRenameRaiseFileNameChangedWriteDoesNot) {
  WriteBytes(dir / "old.jpg", "x");
  watch.SetActive(true);

  WriteBytes(dir / "new.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return fileEvents == 1; }));
  ASSERT_EQ(rename((dir / "new.jpg").c_str(), (dir / "renamed.jpg").c_str()), 0);
  ASSERT_TRUE(ProcessUntil([&] { return fileEvents == 2; }));

  std::ofstream(dir / "old.jpg", std::ios::app) << "more bytes";
  WaitForMarker();
  EXPECT_EQ(fileEvents, 2);
  EXPECT_TRUE(prompter.Shown.empty());
}

TEST_F(DirWatchTest, OtherKindsReachTheirOwnEvents) {
  int attributes = 0, sizes = 0, writes = 0;
  watch.OnAttributesChanged = [&](TDirWatch*) { ++attributes; };
  watch.OnSizeChanged = [&](TDirWatch*) { ++sizes; };
  watch.OnLastWriteChanged = [&](TDirWatch*) { ++writes; };
  WriteBytes(dir / "a.jpg");
  watch.SetActive(true);

  std::ofstream(dir / "a.jpg", std::ios::app) << "grown";
  ASSERT_TRUE(ProcessUntil([&] { return sizes > 0 && writes > 0; }));
  ASSERT_EQ(chmod((dir / "a.jpg").c_str(), 0600), 0);
  ASSERT_TRUE(ProcessUntil([&] { return attributes > 0; }));
  mkdir((dir / "sub").c_str(), 0755);
  ASSERT_TRUE(ProcessUntil([&] { return dirEvents > 0; }));
  EXPECT_EQ(fileEvents, 0);
}

TEST_F(DirWatchTest, SubFolders) {
  mkdir((dir / "sub").c_str(), 0755);
  for (const bool subtree : {false, true}) {
    SCOPED_TRACE(subtree);
    watch.SetActive(false);
    watch.SetWatchSubtree(subtree);
    watch.SetActive(true);
    fileEvents = 0;
    WriteBytes(dir / ("sub/" + std::to_string(subtree) + ".jpg"));
    WaitForMarker();
    EXPECT_EQ(fileEvents, subtree ? 1 : 0);
  }
  // A sub-folder created while watched is watched too.
  const int before = dirEvents;
  mkdir((dir / "later").c_str(), 0755);
  ASSERT_TRUE(ProcessUntil([&] { return dirEvents > before; }));
  fileEvents = 0;
  WriteBytes(dir / "later/a.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return fileEvents == 1; }));
}

TEST_F(DirWatchTest, ActivatingTwiceMakesOneWorker) {
  const size_t threads = Threads(), fds = OpenFds();
  watch.SetActive(true);
  watch.SetActive(true);
  EXPECT_EQ(Threads(), threads + 1);
  WriteBytes(dir / "a.jpg");
  WaitForMarker();
  EXPECT_EQ(fileEvents, 1);
  watch.SetActive(false);
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

TEST_F(DirWatchTest, ChangesDuringTheHandlerGiveOneMoreEvent) {
  bool inHandler = false;
  watch.OnFileNameChanged = [&](TDirWatch*) {
    EXPECT_FALSE(inHandler);
    inHandler = true;
    if (++fileEvents == 1) {
      for (int i = 0; i < 50; ++i) WriteBytes(dir / (std::to_string(i) + ".jpg"));
    }
    inHandler = false;
  };
  watch.SetActive(true);
  WriteBytes(dir / "first.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return fileEvents == 2; }));
  WaitForMarker();
  EXPECT_EQ(fileEvents, 2);
}

TEST_F(DirWatchTest, PathChangeWhileActiveWatchesTheNewFolder) {
  TempDir other;
  watch.SetActive(true);
  watch.SetPathName(other.Path() + "/");
  EXPECT_TRUE(watch.Active());
  WriteBytes(dir / "old-folder.jpg");
  WriteBytes(other / "new-folder.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return fileEvents == 1; }));
  ProcessQueued();
  EXPECT_EQ(fileEvents, 1);
}

TEST_F(DirWatchTest, FailuresReportTheErrorAndEndInactive) {
  WriteBytes(dir / "plain-file");
  const struct {
    std::string path;
    bool suppress;
    int code;
    const char* message;
  } cases[] = {
      {dir / "missing", false, ENOENT, "Cannot watch directory. Error code 2"},
      {dir / "missing", true, ENOENT, nullptr},
      {dir / "plain-file", false, ENOTDIR, "Cannot watch directory. Error code 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    prompter.Shown.clear();
    int reported = 0;
    watch.OnError = [&](int errCode, bool& showMsg) {
      EXPECT_TRUE(showMsg);
      reported = errCode;
      showMsg = !c.suppress;
    };
    bool activeDuringMessage = false;
    prompter.OnBox = [&] { activeDuringMessage = watch.Active(); };
    watch.SetPathName(c.path);
    watch.SetActive(true);
    ASSERT_TRUE(ProcessUntil([&] { return !watch.Active(); }));
    EXPECT_EQ(reported, c.code);
    if (c.message) {
      EXPECT_EQ(prompter.Shown, std::vector<std::string>{c.message});
      EXPECT_TRUE(activeDuringMessage);
    } else {
      EXPECT_TRUE(prompter.Shown.empty());
    }
  }
}

TEST_F(DirWatchTest, DeletedFolderEndsTheWatch) {
  const std::string folder = dir / "project";
  mkdir(folder.c_str(), 0755);
  watch.SetPathName(folder);
  const size_t threads = Threads(), fds = OpenFds();
  watch.SetActive(true);
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  ASSERT_TRUE(ProcessUntil([&] { return !watch.Active(); }));
  EXPECT_EQ(prompter.Shown, std::vector<std::string>{"Cannot watch directory. Error code 2"});
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

TEST_F(DirWatchTest, DeactivatingInTheHandlerWithAChangePending) {
  const size_t threads = Threads(), fds = OpenFds();
  watch.OnFileNameChanged = [&](TDirWatch*) {
    ++fileEvents;
    WriteBytes(dir / "pending.jpg");
    watch.SetActive(false);
  };
  watch.SetActive(true);
  WriteBytes(dir / "a.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return fileEvents == 1; }));
  EXPECT_FALSE(watch.Active());
  ProcessQueued();
  EXPECT_EQ(fileEvents, 1);
  EXPECT_TRUE(prompter.Shown.empty());
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

TEST_F(DirWatchTest, DeactivatingWithAChangeOnItsWayRaisesNothing) {
  const size_t threads = Threads(), fds = OpenFds();
  watch.OnError = [&](int, bool&) { ADD_FAILURE() << "error reported"; };
  // The change reaches the worker at a different point of its round each time:
  // before its read, before its hand-over, or queued for the main thread.
  for (int round = 0; round < 40; ++round) {
    watch.SetActive(true);
    WriteBytes(dir / (std::to_string(round) + ".jpg"));
    const auto until = std::chrono::steady_clock::now() + round * 25us;
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
    watch.SetActive(false);
  }
  ProcessQueued();
  EXPECT_EQ(fileEvents, 0);
  EXPECT_TRUE(prompter.Shown.empty());
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

TEST_F(DirWatchTest, DestroyingAnActiveWatcherStopsIt) {
  const size_t threads = Threads(), fds = OpenFds();
  {
    TDirWatch local;
    local.SetPathName(dir.Path());
    local.OnFileNameChanged = [&](TDirWatch*) { ++fileEvents; };
    local.SetActive(true);
    WriteBytes(dir / "a.jpg");
  }
  ProcessQueued();
  EXPECT_EQ(fileEvents, 0);
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

}  // namespace
}  // namespace pictaro

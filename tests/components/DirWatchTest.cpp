/*
 * Drives a TDirWatch over real temporary folders. Its worker thread notices changes and queues
 * them for the main thread, where the handlers run while a test processes events, so tests wait
 * with ProcessUntil after each change. To show that something raises no event, they wait for a
 * later marker folder or drain the queue. Counts of threads and open descriptors, taken before
 * activation and again at the end, show that a stopped watcher leaves nothing behind.
 */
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
#include "tests/QtApp.h"
#include "tests/TempDir.h"
#include "tests/components/ComponentsApp.h"

namespace pictaro {
namespace {

using test::TempDir;
using test::WriteBytes;
using namespace std::chrono_literals;

using test::ProcessQueued;
using test::ProcessUntil;

size_t CountEntries(const char* folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}
// The folder iterator's own descriptor is counted as well; it is there in both counts of a
// comparison and cancels out.
size_t OpenFds() { return CountEntries("/proc/self/fd"); }
size_t Threads() { return CountEntries("/proc/self/task"); }
// Ids rather than a count, since a worker replaced by another leaves the count as it was.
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
    FWatch.SetPathName(FDir.Path());
    FWatch.OnFileNameChanged = [this](TDirWatch* sender) {
      EXPECT_EQ(sender, &FWatch);
      ++FFileEvents;
    };
    FWatch.OnDirNameChanged = [this](TDirWatch*) { ++FDirEvents; };
  }

  // Creates a folder as a marker and waits for its event: every change made
  // before has been handed over by then, since lower kinds go first.
  void WaitForMarker() {
    // The watcher must be active on FDir with the fixture's OnDirNameChanged, or this count never
    // rises. Numbered names keep mkdir from failing on a marker that already exists.
    const int before = FDirEvents;
    mkdir((FDir / ("marker" + std::to_string(FMarkers++))).c_str(), 0755);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(ProcessUntil([&] { return FDirEvents > before; }));
  }

  // Declared before FWatch and so destroyed after it: a watcher still active at the end of a test
  // stops first.
  TempDir FDir;
  TDirWatch FWatch;
  test::GuiAnswers FPrompter;
  int FFileEvents = 0, FDirEvents = 0, FMarkers = 0;
};

// The root gets no exception here: "/" loses its only separator and is stored as the empty string.
TEST(DirWatch, PathNameLosesOneTrailingSeparator) {
  const struct {
    const char* Set;
    const char* Stored;
  } cases[] = {{"/a/b/", "/a/b"}, {"/a/b", "/a/b"}, {"", ""}, {"/a/b//", "/a/b/"}, {"/", ""}};
  for (const auto& c : cases) {
    TDirWatch watch;
    watch.SetPathName(c.Set);
    EXPECT_EQ(watch.PathName(), c.Stored) << c.Set;
  }
}

// A restart ends the worker and starts another: a new thread.
TEST_F(DirWatchTest, OnlyAChangedSettingRestartsTheWorker) {
  FWatch.SetActive(true);
  const std::set<std::string> threads = ThreadIds();
  // Stored without the separator, this is the path already set, and false is the value
  // WatchSubtree already has, so neither call restarts the worker.
  FWatch.SetPathName(FDir.Path() + "/");
  FWatch.SetWatchSubtree(false);
  EXPECT_EQ(ThreadIds(), threads);
  FWatch.SetWatchSubtree(true);
  EXPECT_NE(ThreadIds(), threads);
  EXPECT_EQ(ThreadIds().size(), threads.size());
}

TEST_F(DirWatchTest, CreateAndRenameRaiseFileNameChangedWriteDoesNot) {
  WriteBytes(FDir / "old.jpg", "x");
  FWatch.SetActive(true);

  WriteBytes(FDir / "new.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return FFileEvents == 1; }));
  ASSERT_EQ(rename((FDir / "new.jpg").c_str(), (FDir / "renamed.jpg").c_str()), 0);
  // A rename takes one name away and adds another, yet counts as one event.
  ASSERT_TRUE(ProcessUntil([&] { return FFileEvents == 2; }));

  // The temporary stream is closed at the end of this statement, so the write is complete before
  // the marker is made.
  std::ofstream(FDir / "old.jpg", std::ios::app) << "more bytes";
  WaitForMarker();
  EXPECT_EQ(FFileEvents, 2);
  EXPECT_TRUE(FPrompter.Shown.empty());
}

TEST_F(DirWatchTest, OtherKindsReachTheirOwnEvents) {
  int attributes = 0, sizes = 0, writes = 0;
  FWatch.OnAttributesChanged = [&](TDirWatch*) { ++attributes; };
  FWatch.OnSizeChanged = [&](TDirWatch*) { ++sizes; };
  FWatch.OnLastWriteChanged = [&](TDirWatch*) { ++writes; };
  WriteBytes(FDir / "a.jpg");
  FWatch.SetActive(true);

  std::ofstream(FDir / "a.jpg", std::ios::app) << "grown";
  // One append raises both kinds; how many events each gets is left open.
  ASSERT_TRUE(ProcessUntil([&] { return sizes > 0 && writes > 0; }));
  ASSERT_EQ(chmod((FDir / "a.jpg").c_str(), 0600), 0);
  ASSERT_TRUE(ProcessUntil([&] { return attributes > 0; }));
  mkdir((FDir / "sub").c_str(), 0755);
  ASSERT_TRUE(ProcessUntil([&] { return FDirEvents > 0; }));
  // The file existed before activation, and neither the append, the chmod nor the new folder
  // changes a file name.
  EXPECT_EQ(FFileEvents, 0);
}

TEST_F(DirWatchTest, SubFolders) {
  mkdir((FDir / "sub").c_str(), 0755);
  for (const bool subtree : {false, true}) {
    SCOPED_TRACE(subtree);
    FWatch.SetActive(false);
    FWatch.SetWatchSubtree(subtree);
    FWatch.SetActive(true);
    FFileEvents = 0;
    // The flag prints as 0 or 1, so each round creates a new file; writing to an existing one
    // would raise no file name event.
    WriteBytes(FDir / ("sub/" + std::to_string(subtree) + ".jpg"));
    WaitForMarker();
    EXPECT_EQ(FFileEvents, subtree ? 1 : 0);
  }
  // A sub-folder created while watched is watched too.
  const int before = FDirEvents;
  mkdir((FDir / "later").c_str(), 0755);
  // Waits for the folder's own event, so that the file is created only after the watcher has seen
  // the folder.
  ASSERT_TRUE(ProcessUntil([&] { return FDirEvents > before; }));
  FFileEvents = 0;
  WriteBytes(FDir / "later/a.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return FFileEvents == 1; }));
}

TEST_F(DirWatchTest, ActivatingTwiceMakesOneWorker) {
  const size_t threads = Threads(), fds = OpenFds();
  FWatch.SetActive(true);
  FWatch.SetActive(true);
  EXPECT_EQ(Threads(), threads + 1);
  WriteBytes(FDir / "a.jpg");
  WaitForMarker();
  // A second worker would report the same file again.
  EXPECT_EQ(FFileEvents, 1);
  FWatch.SetActive(false);
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

TEST_F(DirWatchTest, ChangesDuringTheHandlerGiveOneMoreEvent) {
  bool inHandler = false;
  FWatch.OnFileNameChanged = [&](TDirWatch*) {
    EXPECT_FALSE(inHandler);
    inHandler = true;
    // Only the first call writes. Its 50 new files are to arrive as a single second event, after
    // this handler has returned.
    if (++FFileEvents == 1) {
      for (int i = 0; i < 50; ++i) WriteBytes(FDir / (std::to_string(i) + ".jpg"));
    }
    inHandler = false;
  };
  FWatch.SetActive(true);
  WriteBytes(FDir / "first.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return FFileEvents == 2; }));
  // Gives a third event the chance to show up before the count is checked.
  WaitForMarker();
  EXPECT_EQ(FFileEvents, 2);
}

TEST_F(DirWatchTest, PathChangeWhileActiveWatchesTheNewFolder) {
  TempDir other;
  FWatch.SetActive(true);
  FWatch.SetPathName(other.Path() + "/");
  EXPECT_TRUE(FWatch.Active());
  WriteBytes(FDir / "old-folder.jpg");
  WriteBytes(other / "new-folder.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return FFileEvents == 1; }));
  // WaitForMarker is no use here, as it creates its folder in FDir, which is no longer watched;
  // draining the queue brings out a late event instead.
  ProcessQueued();
  EXPECT_EQ(FFileEvents, 1);
}

// Activation itself does not report the failure; it arrives through the queue. OnError comes first
// and can turn the message off, but the watcher ends inactive either way. While the message is
// shown, it still counts as active.
TEST_F(DirWatchTest, FailuresReportTheErrorAndEndInactive) {
  WriteBytes(FDir / "plain-file");
  const struct {
    std::string Path;
    bool Suppress;
    int Code;
    const char* Message;
  } cases[] = {
      {FDir / "missing", false, ENOENT, "Cannot watch directory. Error code 2"},
      {FDir / "missing", true, ENOENT, nullptr},
      {FDir / "plain-file", false, ENOTDIR, "Cannot watch directory. Error code 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    FPrompter.Shown.clear();
    int reported = 0;
    // Refers to variables of this round, so it is set anew in each round before the watcher is
    // activated.
    FWatch.OnError = [&](int errCode, bool& showMsg) {
      EXPECT_TRUE(showMsg);
      reported = errCode;
      showMsg = !c.Suppress;
    };
    bool activeDuringMessage = false;
    FPrompter.OnBox = [&] { activeDuringMessage = FWatch.Active(); };
    FWatch.SetPathName(c.Path);
    FWatch.SetActive(true);
    ASSERT_TRUE(ProcessUntil([&] { return !FWatch.Active(); }));
    EXPECT_EQ(reported, c.Code);
    if (c.Message) {
      EXPECT_EQ(FPrompter.Shown, std::vector<std::string>{c.Message});
      EXPECT_TRUE(activeDuringMessage);
    } else {
      EXPECT_TRUE(FPrompter.Shown.empty());
    }
  }
}

TEST_F(DirWatchTest, DeletedFolderEndsTheWatch) {
  const std::string folder = FDir / "project";
  mkdir(folder.c_str(), 0755);
  FWatch.SetPathName(folder);
  const size_t threads = Threads(), fds = OpenFds();
  FWatch.SetActive(true);
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  ASSERT_TRUE(ProcessUntil([&] { return !FWatch.Active(); }));
  EXPECT_EQ(FPrompter.Shown, std::vector<std::string>{"Cannot watch directory. Error code 2"});
  // The worker and its descriptors are gone without a call of SetActive(false).
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

TEST_F(DirWatchTest, DeactivatingInTheHandlerWithAChangePending) {
  const size_t threads = Threads(), fds = OpenFds();
  // Stops the watcher from inside its own event, with a fresh change already made; that change
  // must not raise a second event.
  FWatch.OnFileNameChanged = [&](TDirWatch*) {
    ++FFileEvents;
    WriteBytes(FDir / "pending.jpg");
    FWatch.SetActive(false);
  };
  FWatch.SetActive(true);
  WriteBytes(FDir / "a.jpg");
  ASSERT_TRUE(ProcessUntil([&] { return FFileEvents == 1; }));
  EXPECT_FALSE(FWatch.Active());
  ProcessQueued();
  EXPECT_EQ(FFileEvents, 1);
  EXPECT_TRUE(FPrompter.Shown.empty());
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

TEST_F(DirWatchTest, DeactivatingWithAChangeOnItsWayRaisesNothing) {
  const size_t threads = Threads(), fds = OpenFds();
  FWatch.OnError = [&](int, bool&) { ADD_FAILURE() << "error reported"; };
  // The change reaches the worker at a different point of its round each time:
  // before its read, before its hand-over, or queued for the main thread.
  for (int round = 0; round < 40; ++round) {
    FWatch.SetActive(true);
    WriteBytes(FDir / (std::to_string(round) + ".jpg"));
    // The wait grows from 0 to 975 microseconds in steps of 25. It spins because a sleep could
    // overshoot such short times.
    const auto until = std::chrono::steady_clock::now() + round * 25us;
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
    FWatch.SetActive(false);
  }
  // The rounds process no events, so whatever they queued comes up here, when the watcher is
  // already inactive.
  ProcessQueued();
  EXPECT_EQ(FFileEvents, 0);
  EXPECT_TRUE(FPrompter.Shown.empty());
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

TEST_F(DirWatchTest, DestroyingAnActiveWatcherStopsIt) {
  const size_t threads = Threads(), fds = OpenFds();
  {
    // Destroyed at the end of the block while active and before the queue is processed, so a
    // change already queued must not reach the destroyed object.
    TDirWatch local;
    local.SetPathName(FDir.Path());
    local.OnFileNameChanged = [&](TDirWatch*) { ++FFileEvents; };
    local.SetActive(true);
    WriteBytes(FDir / "a.jpg");
  }
  ProcessQueued();
  EXPECT_EQ(FFileEvents, 0);
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenFds(), fds);
}

}  // namespace
}  // namespace pictaro

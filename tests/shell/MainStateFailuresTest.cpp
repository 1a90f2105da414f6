// Failures shown and retried: status panel 1 says why the selected project's
// start page failed, and Retry hands the failed jobs to the download manager
// again.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Registry.h"
#include "projects/Proj.h"
#include "shell/core/MainState.h"
#include "tests/TempDir.h"
#include "tests/jobs/FakeJobs.h"
#include "tests/shell/RecordingView.h"

namespace pictaro::test {
namespace {

const std::string StartUrl = "http://host/good/";
// Built from StartUrl, which must stay above it: constants in one source file are initialised in
// the order they are written.
const std::string Failed = StartUrl + " \u2014 the start page failed";

class MainStateFailures : public testing::Test {
 protected:
  MainStateFailures() {
    // Comes before the registry write, so that what is stored under the config folder stays inside
    // the temp folder.
    setenv("XDG_CONFIG_HOME", (FProgram / "config").c_str(), 1);
    // New jobs are 20000001 on; the project's own are 1000000X.
    platform::RegWriteDword(platform::Hive::CurrentUser, "Software\\Zelmor\\Pictaro", "NextID",
                            0x20000000);
    const std::string folder = FProgram / "Projects/Good";
    std::filesystem::create_directories(folder);
    TProj proj;
    proj.Links.AddUrl(StartUrl).JobId = "10000001";
    proj.Links.AddUrl(StartUrl + "a.jpg").JobId = "10000003";
    proj.MaxImages = 60;
    // The picture job counts as one picture already, although it is still queued; the retry test
    // relies on this 1 not becoming 2.
    proj.CurrImages = 1;
    SaveProject(proj, folder + "/Project.dat");
    // Without a Project.dat this project has no start URL, so its status text is empty.
    std::filesystem::create_directories(FProgram / "Projects/Old");
    FJobs.States = {{"10000001", 2}, {"10000003", 2}};
    // Where a job's file goes: the page to the temp folder, the picture straight into the
    // project's folder.
    FJobs.Targets = {{"10000001", {"10000001.htm", FProgram / "Temp/"}},
                     {"10000003", {"a.jpg", folder + "/"}}};
    // Runs last, because the projects must be on disk and the fake jobs filled before the state
    // lists them.
    FState.SetUpFolders();
    FState.LoadSettings();
  }
  void Select(const std::string& name) { FState.SelectionChanged(FState.Projects().Find(name)); }

  TempDir FProgram;
  RecordingView FView;
  FakeJobs FJobs;
  TMainState FState{FView, FProgram.Path(), "pictaro", FJobs};
};

TEST_F(MainStateFailures, StatusPanel1SaysWhyTheSelectedProjectsStartPageFailed) {
  const struct {
    const char* What;
    int State;
    const char* Reason;
    std::string Status;
  } cases[] = {
      {"queued", 2, "", StartUrl},
      {"fetching", 3, "", StartUrl},
      {"refused", 7, "Connection refused", Failed + ": Connection refused"},
      {"no log", 7, "", Failed},
      {"done", 8, "", StartUrl},
      {"no state file", 100, "", StartUrl},
  };
  // A fresh view, job list and state for each row, all on the same project folder, so no reason or
  // text carries over from the row before.
  for (const auto& c : cases) {
    RecordingView view;
    FakeJobs jobs;
    TMainState state(view, FProgram.Path(), "pictaro", jobs);
    state.SetUpFolders();
    state.LoadSettings();
    // 100 is a mark of this table and is not handed on: the job is left out of the fake's states
    // altogether. In the same way an empty reason leaves no entry, so a state of 7 gives the
    // failure text without a colon.
    if (c.State != 100) jobs.States["10000001"] = c.State;
    if (*c.Reason) jobs.Reasons["10000001"] = c.Reason;
    state.SelectionChanged(state.Projects().Find("Good"));
    EXPECT_EQ(view.Status[1], c.Status) << c.What;
  }
}

TEST_F(MainStateFailures, TheReasonFollowsTheJobAsTheTimerReadsIt) {
  Select("Good");
  EXPECT_EQ(FView.Status[1], StartUrl);
  // Failed: the state comes first, the log a moment later.
  FJobs.States["10000001"] = 7;
  // The selection does not change here; reading the jobs again is enough to rewrite the panel. A
  // second reading is needed for the reason, as the state stays 7 and just the log is new.
  EXPECT_TRUE(FState.RefreshProgress());
  EXPECT_EQ(FView.Status[1], Failed);
  FJobs.Reasons["10000001"] = "404 Not Found";
  FState.RefreshProgress();
  EXPECT_EQ(FView.Status[1], Failed + ": 404 Not Found");
  // Another project selected: its own text; nothing put back by the timer.
  Select("Old");
  // Job 10000001 is still failed at this point, so its text would come back if the timer wrote
  // without looking at the selection.
  FState.RefreshProgress();
  EXPECT_EQ(FView.Status[1], "");
  FState.SelectionChanged(nullptr);
  FState.RefreshProgress();
  EXPECT_EQ(FView.Status[1], "");
}

TEST_F(MainStateFailures, RetryIsOfferedOnceFailuresAreSeenAndTakesTheReasonAway) {
  Select("Good");
  EXPECT_FALSE(FState.CanRetrySelected());
  FJobs.States["10000001"] = 7;
  FJobs.States["10000003"] = 7;
  FJobs.Reasons["10000001"] = "Connection refused";
  // The failures count from this reading on. Both jobs failed, the start page and the picture,
  // which gives the 2 below and the 2 that Retry returns.
  FState.RefreshProgress();
  EXPECT_TRUE(FState.CanRetrySelected());
  EXPECT_EQ(FState.Progress().Of(*FState.Selected()).Failed, 2);

  // Taken beforehand, so that the check is for one more hourglass and not for a total that earlier
  // calls may have raised.
  const int busy = FView.BusyCount;
  EXPECT_EQ(FState.RetrySelected(), 2);
  EXPECT_EQ(FView.BusyCount, busy + 1);
  EXPECT_EQ(FJobs.Submitted.size(), 2u);
  // The reason goes with the retry itself; no further RefreshProgress is needed to clear the panel
  // or to bring Failed back to 0.
  EXPECT_EQ(FView.Status[1], StartUrl);
  EXPECT_FALSE(FState.CanRetrySelected());
  const TProgress progress = FState.Progress().Of(*FState.Selected());
  EXPECT_EQ(progress.Failed, 0);
  EXPECT_EQ(progress.Finished, 0);
  EXPECT_EQ(progress.Pictures, 1);  // counted when it was added, not again

  // An inactive project offers nothing.
  FState.DisableSelected();
  EXPECT_FALSE(FState.CanRetrySelected());
  EXPECT_EQ(FState.RetrySelected(), 0);
}

}  // namespace
}  // namespace pictaro::test

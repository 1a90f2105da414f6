/*
 * Checks how TJobProgress turns the states of download jobs into the counts shown for a project.
 * Each Refresh walks the project list and asks a reader function for the state of jobs not yet
 * known to be finished; Of then gives the totals of one project. Most of the tests use a reader
 * backed by a map, which also counts the reads per job, so they can tell which jobs were asked
 * about and how often. One test puts the real job queue and state files on disk behind the same
 * call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "jobs/JobQueue.h"
#include "platform/Registry.h"
#include "shell/core/JobProgress.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/shell/RecordingView.h"

namespace pictaro {
namespace {

// Two active projects and an inactive one, with job states the test sets.
class JobProgress : public testing::Test {
 protected:
  JobProgress() {
    Add("A", 3, true);
    Add("B", 2, true);
    Add("Off", 4, false);
  }
  // Every link has the Url "u"; the JobId, such as A0 or Off3, tells them apart. The list takes
  // over the project, and image index 0 is what marks the entry as inactive.
  void Add(const std::string& name, int links, bool active) {
    auto proj = std::make_unique<TProj>();
    for (int i = 0; i < links; ++i) proj->Links.AddUrl("u").JobId = name + std::to_string(i);
    proj->MaxPages = 20;
    proj->MaxImages = 60;
    TProjectEntry& entry = FList.Add(name);
    FList.SetProject(entry, std::move(proj));
    if (!active) FList.SetImageIndex(entry, 0);
  }
  // States are looked up at each call, so a test can set FStates before or after making the
  // reader. A job without an entry reports 2, which counts as unfinished. The lookup uses find so
  // that asking does not add entries.
  TJobProgress::TStateReader Reader() {
    return [this](const std::string& id) {
      ++FReads[id];
      const auto it = FStates.find(id);
      return static_cast<TJobState>(it == FStates.end() ? 2 : it->second);
    };
  }

  test::RecordingView FView;
  TProjectList FList{&FView};
  std::map<std::string, int> FStates;
  std::map<std::string, int> FReads;
};

TEST_F(JobProgress, CountsFinishedJobsOfActiveProjectsOnly) {
  // States 6, 7, 8 and 100 all count as finished. A2 has the unfinished state 3 but its link is
  // marked Done, and that alone makes it count, which gives A its third.
  FStates = {{"A0", 8}, {"A1", 7}, {"A2", 3}, {"B0", 100}, {"B1", 6}, {"Off0", 8}};
  FList.Find("A")->Proj->Links.Items(2).Done = true;
  TJobProgress progress;
  progress.Refresh(FList, Reader());
  EXPECT_EQ(progress.Of(*FList.Find("A")).Finished, 3);
  EXPECT_EQ(progress.Of(*FList.Find("A")).Jobs, 3);
  EXPECT_EQ(progress.Of(*FList.Find("B")).Finished, 2);
  EXPECT_EQ(FReads.count("Off0"), 0u);
  EXPECT_EQ(FReads.count("A2"), 0u);  // done already: not read
}

// With a limit of 2 each Refresh must go on where the last one stopped; starting again at A0 would
// leave the later jobs unread. Three rounds allow six reads for five jobs, so a job may come round
// twice but not three times.
TEST_F(JobProgress, ReadsABoundedNumberEachTimeAndReachesEveryJob) {
  TJobProgress progress(2);
  progress.Refresh(FList, Reader());
  EXPECT_EQ(FReads.size(), 2u);
  progress.Refresh(FList, Reader());
  progress.Refresh(FList, Reader());
  EXPECT_EQ(FReads.size(), 5u);  // all five unfinished jobs, two at a time
  for (const auto& [id, reads] : FReads) EXPECT_LE(reads, 2) << id;
}

TEST_F(JobProgress, AFinishedJobIsNotReadAgain) {
  FStates = {{"A0", 8}};
  TJobProgress progress;
  progress.Refresh(FList, Reader());
  progress.Refresh(FList, Reader());
  // The finished state of A0 is remembered after the first round, while A1, still at 2, has to be
  // asked again.
  EXPECT_EQ(FReads["A0"], 1);
  EXPECT_EQ(FReads["A1"], 2);
}

// Job states as the download manager's state files hold them.
TEST_F(JobProgress, CountsTheFailedJobsAmongTheFinishedFromTheirStateFiles) {
  test::TempDir config, nm;
  // The configuration folder is redirected before the registry value below is written, and the
  // variable is removed again at the end of the test.
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  std::filesystem::create_directories(nm / "Data/State");
  test::WriteBytes(nm / "morvane", "");
  platform::RegWriteString(platform::Hive::LocalMachine,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe",
                           "", nm / "morvane");
  // State 7 means failed, written in decimal or as 0x7, and 8 means finished without failure.
  // Project A therefore has three finished jobs, two of them failed. State 3 is still unfinished.
  const struct {
    const char* Job;
    const char* StateFile;  // nullptr: none
  } jobs[] = {
      {"A0", "[STATE]\r\nState=7\r\n"},
      {"A1", "[STATE]\r\nState=0x7\r\n"},
      {"A2", "[STATE]\r\nState=8\r\n"},
      {"B0", "[STATE]\r\nState=3\r\n"},
      {"B1", nullptr},
      {"Off0", "[STATE]\r\nState=7\r\n"},
  };
  // Job identifiers of the program's own form name the files.
  std::map<std::string, std::string> ids;
  int next = 0x10000001;
  for (const auto& job : jobs) {
    // Eight hexadecimal digits and the closing zero; the identifiers run from 10000001 to
    // 10000006.
    char id[9];
    std::snprintf(id, sizeof id, "%08X", next++);
    ids[job.Job] = id;
    if (job.StateFile)
      test::WriteBytes(nm / ("Data/State/" + std::string(id) + ".nmc"), job.StateFile);
  }
  for (int i = 0; i < FList.Count(); ++i) {
    for (int l = 0; l < FList.Items(i).Proj->Links.Count(); ++l) {
      TLink& link = FList.Items(i).Proj->Links.Items(l);
      // The short names are exchanged for the real identifiers. Off1 to Off3 are not in the table,
      // so the lookup adds them with an empty identifier; their project is inactive and is not
      // read.
      link.JobId = ids[link.JobId];
    }
  }
  TNMJobQueue queue;
  TJobProgress progress;
  progress.Refresh(FList, [&](const std::string& id) { return queue.State(id); });
  const TProgress a = progress.Of(*FList.Find("A"));
  const TProgress b = progress.Of(*FList.Find("B"));
  EXPECT_EQ(a.Finished, 3);
  EXPECT_EQ(a.Failed, 2);
  EXPECT_EQ(b.Finished, 1);  // no state file: finished, not failed
  EXPECT_EQ(b.Failed, 0);
  EXPECT_EQ(progress.FinishedState(FList.Find("A")->Proj->Links.Items(0)), jsFailed);
  // B0 is at state 3, so it has no finished state to report.
  EXPECT_EQ(progress.FinishedState(FList.Find("B")->Proj->Links.Items(0)), std::nullopt);
  unsetenv("XDG_CONFIG_HOME");
}

// The numbers are pages and their limit, pictures and their limit, finished downloads and all
// downloads, then failures. The part about failures appears only when there are some.
TEST(JobProgressText, SaysWhatIsQueuedFinishedAndFailed) {
  EXPECT_EQ(TJobProgress::Describe({12, 20, 45, 60, 50, 58, 0}),
            "12 of 20 pages and 45 of 60 pictures queued; 50 of 58 downloads finished");
  EXPECT_EQ(TJobProgress::Describe({12, 20, 45, 60, 50, 58, 3}),
            "12 of 20 pages and 45 of 60 pictures queued; 50 of 58 downloads finished, 3 failed");
}

}  // namespace
}  // namespace pictaro

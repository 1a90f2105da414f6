#include <gtest/gtest.h>

#include <map>

#include "shell/core/JobProgress.h"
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
  void Add(const std::string& name, int links, bool active) {
    auto proj = std::make_unique<TProj>();
    for (int i = 0; i < links; ++i) proj->Links.AddUrl("u").JobId = name + std::to_string(i);
    proj->MaxPages = 20;
    proj->MaxImages = 60;
    TProjectEntry& entry = FList.Add(name);
    FList.SetProject(entry, std::move(proj));
    if (!active) FList.SetImageIndex(entry, 0);
  }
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
  EXPECT_EQ(FReads["A0"], 1);
  EXPECT_EQ(FReads["A1"], 2);
}

TEST(JobProgressText, SaysWhatIsQueuedAndFinished) {
  EXPECT_EQ(TJobProgress::Describe({12, 20, 45, 60, 50, 58}),
            "12 of 20 pages and 45 of 60 pictures queued; 50 of 58 downloads finished");
}

}  // namespace
}  // namespace pictaro

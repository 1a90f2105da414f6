// Failed jobs handed to the download manager again: under new identifiers, for
// the same address into the same place, Project.dat saved before the old jobs'
// files go, the counters unchanged.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ErrorOf.h"
#include "tests/crawl/CrawlFixture.h"

namespace pictaro::test {
namespace {

constexpr int NoState = 0;

struct Job {
  std::string Url;
  std::string JobId;
  int State;              // NoState: no state file
  bool Written;           // its job file is there
  std::string LocalFile;  // a picture's; a page's is its JobId.htm
  bool Done;
};

Job Page(const std::string& url, const std::string& jobId, int state) {
  return {url, jobId, state, true, "", false};
}
Job Picture(const std::string& name, const std::string& jobId, int state, bool written = true,
            bool done = false) {
  return {"http://host/gallery/" + name, jobId, state, written, name, done};
}

using test::ErrorOf;

class RetryFailed : public CrawlTest {
 protected:
  // A project whose links are the table's jobs (pages are the start page and
  // the .html addresses), with their states and job files.
  TProjectEntry& MakeProject(const std::vector<Job>& jobs) {
    TProj proj = CrawlTest::MakeProject();
    proj.Links.Clear();
    for (const Job& job : jobs) {
      const bool isPage = IsPage(job);
      TLink& link = proj.Links.AddUrl(job.Url);
      link.JobId = job.JobId;
      link.Level = job.Url == GalleryStart ? 0 : 1;
      link.Done = job.Done;
      if (job.Url != GalleryStart) ++(isPage ? proj.CurrPages : proj.CurrImages);
      if (job.State != NoState) FJobs.States[job.JobId] = job.State;
      if (job.Written) {
        FJobs.Targets[job.JobId] = isPage ? TJobTarget{job.JobId + ".htm", TempFolder()}
                                          : TJobTarget{job.LocalFile, ProjectDir("Gallery")};
      }
    }
    WriteProjectFolder("Gallery", proj);
    StartUp();
    return *FProjects.Find("Gallery");
  }
  static bool IsPage(const Job& job) {
    return job.Url == GalleryStart || job.Url.ends_with(".html");
  }
};

TEST_F(RetryFailed, EveryFailedJobGoesAgainUnderANewIdentifierForTheSamePlace) {
  const std::vector<Job> jobs = {
      Page(GalleryStart, "10000001", 7),
      Picture("a.jpg", "1000000A", 7),
      Picture("b.jpg", "1000000B", 8),
      Page("http://host/gallery/more.html", "1000000C", 7),
      Picture("c.jpg", "1000000D", 7, false),  // its job file gone
      Picture("d.jpg", "1000000E", 2),
      Picture("e.jpg", "1000000F", 7, true, true),  // done at an earlier close
      Picture("f.jpg", "10000010", 3),
      Picture("g.jpg", "10000011", NoState),
  };
  TProjectEntry& entry = MakeProject(jobs);
  const TProj before = LoadSaved("Gallery");
  // Each old job goes only once Project.dat names its successor.
  FJobs.BeforeDelete = [this](const std::string& jobId) {
    EXPECT_EQ(LoadSaved("Gallery").Links.FindJobId(jobId), nullptr) << jobId;
  };
  // The new jobs are on disk before Project.dat names them: a power cut never
  // leaves a link whose job is missing.
  FJobs.AfterDurable = [&] {
    EXPECT_EQ(FJobs.Submitted.size(), 3u);
    EXPECT_EQ(LoadSaved("Gallery").Links.Items(0).JobId, "10000001");
  };

  EXPECT_EQ(FCrawl.RetryFailed(entry), 3);
  EXPECT_EQ(FJobs.DurableMarks, 1);

  const struct {
    int Link;
    std::string LocalFile;  // empty: a page, JobId.htm in Temp
  } retried[] = {{0, ""}, {1, "a.jpg"}, {3, ""}};
  const TProj saved = LoadSaved("Gallery");
  ASSERT_EQ(FJobs.Submitted.size(), 3u);
  for (std::size_t i = 0; i < std::size(retried); ++i) {
    const auto& r = retried[i];
    SCOPED_TRACE(jobs[r.Link].Url);
    const TNMJob& job = FJobs.Submitted[i];
    EXPECT_NE(job.JobId, jobs[r.Link].JobId);
    EXPECT_EQ(job.Url, jobs[r.Link].Url);
    EXPECT_EQ(job.Title, "<Pictaro: Gallery>");
    EXPECT_EQ(job.LocalFolder, r.LocalFile.empty() ? TempFolder() : ProjectDir("Gallery"));
    EXPECT_EQ(job.LocalFile, r.LocalFile.empty() ? job.JobId + ".htm" : r.LocalFile);
    EXPECT_EQ(entry.Proj->Links.Items(r.Link).JobId, job.JobId);
    EXPECT_EQ(saved.Links.Items(r.Link).JobId, job.JobId);
    EXPECT_EQ(saved.Links.Items(r.Link).Level, before.Links.Items(r.Link).Level);
  }
  EXPECT_EQ(FJobs.Deleted, (std::vector<std::string>{"10000001", "1000000A", "1000000C"}));
  // The others keep their jobs; the counters stay.
  for (int link : {2, 4, 5, 6, 7, 8}) {
    EXPECT_EQ(saved.Links.Items(link).JobId, jobs[static_cast<std::size_t>(link)].JobId) << link;
  }
  EXPECT_EQ(saved.CurrImages, before.CurrImages);
  EXPECT_EQ(saved.CurrPages, before.CurrPages);
  EXPECT_EQ(saved.Links.Count(), before.Links.Count());
}

TEST_F(RetryFailed, APictureGoesIntoItsProjectFolderUnderASafeNameWhateverItsJobFileSays) {
  TProjectEntry& entry =
      MakeProject({Page(GalleryStart, "10000001", 8), Picture("h.jpg", "10000002", 7)});
  FJobs.Targets["10000002"] = {"../../.bashrc.jpg", "/etc/"};
  EXPECT_EQ(FCrawl.RetryFailed(entry), 1);
  ASSERT_EQ(FJobs.Submitted.size(), 1u);
  EXPECT_EQ(FJobs.Submitted[0].LocalFolder, ProjectDir("Gallery"));
  EXPECT_EQ(FJobs.Submitted[0].LocalFile, FJobs.Submitted[0].JobId + ".jpg");
}

TEST_F(RetryFailed, ASubmissionThatFailsKeepsThoseBeforeItAndLeavesTheRestFailed) {
  TProjectEntry& entry =
      MakeProject({Page(GalleryStart, "10000001", 7), Picture("a.jpg", "1000000A", 7),
                   Picture("b.jpg", "1000000B", 7)});
  FJobs.FailWhen = [](const TNMJob& job) { return job.Url.ends_with("a.jpg"); };
  FJobs.Message = "Unable to write to the job file";
  EXPECT_EQ(ErrorOf([&] { FCrawl.RetryFailed(entry); }), "Unable to write to the job file");

  const TProj saved = LoadSaved("Gallery");
  ASSERT_EQ(FJobs.Submitted.size(), 1u);
  EXPECT_EQ(saved.Links.Items(0).JobId, FJobs.Submitted[0].JobId);
  EXPECT_EQ(saved.Links.Items(1).JobId, "1000000A");
  EXPECT_EQ(saved.Links.Items(2).JobId, "1000000B");
  EXPECT_EQ(FJobs.State("1000000A"), jsFailed);
  // The old start page job is gone, and so is what was written of a.jpg's new one.
  EXPECT_NE(std::find(FJobs.Deleted.begin(), FJobs.Deleted.end(), "10000001"), FJobs.Deleted.end());
  EXPECT_EQ(std::find(FJobs.Deleted.begin(), FJobs.Deleted.end(), "1000000A"), FJobs.Deleted.end());

  // Once the queue takes jobs again, the rest go.
  FJobs.FailWhen = nullptr;
  EXPECT_EQ(FCrawl.RetryFailed(entry), 2);
}

TEST_F(RetryFailed, NothingFailedOrAnInactiveProjectChangesNothing) {
  TProjectEntry& entry =
      MakeProject({Page(GalleryStart, "10000001", 3), Picture("a.jpg", "1000000A", 8)});
  const std::string before = ReadBytes(ProjectDir("Gallery") + "Project.dat");
  EXPECT_EQ(FCrawl.RetryFailed(entry), 0);
  FJobs.States["1000000A"] = 7;
  FProjects.SetImageIndex(entry, 0);
  EXPECT_EQ(FCrawl.RetryFailed(entry), 0);
  EXPECT_TRUE(FJobs.Submitted.empty());
  EXPECT_TRUE(FJobs.Deleted.empty());
  EXPECT_EQ(ReadBytes(ProjectDir("Gallery") + "Project.dat"), before);
}

TEST_F(RetryFailed, ARetriedStartPageIsProcessedAsAnyDeliveredPage) {
  TProjectEntry& entry = MakeProject({Page(GalleryStart, "10000001", 7)});
  ASSERT_EQ(FCrawl.RetryFailed(entry), 1);
  const std::string startJob = entry.Proj->Links.Items(0).JobId;
  DeliverFixture(startJob, "gallery-index.html");
  // A page of the old job, should one still arrive, belongs to no project.
  DeliverFixture("10000001", "gallery-index.html");
  FCrawl.ProcessPages();
  EXPECT_FALSE(PageWaits(startJob));
  EXPECT_FALSE(PageWaits("10000001"));
  EXPECT_EQ(FJobs.Submitted.size(), 1u + 5u);  // the retry and the page's five links
  const TProj saved = LoadSaved("Gallery");
  EXPECT_EQ(saved.Links.Count(), 6);
  EXPECT_EQ(saved.CurrImages, 3);
  EXPECT_EQ(saved.CurrPages, 2);
}

}  // namespace
}  // namespace pictaro::test

// Finished jobs and projects retired at close; Disable and Delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/crawl/CrawlFixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

// Closes, disables and deletes projects on real folders with a fake job queue, and checks which
// job files went and whether Project.dat is still there. A test writes its project folders before
// StartUp, which lists them, and gives the job states through FJobs. CompleteJobs marks the links
// of finished jobs done, saves that, then deletes the job files; once no link is open and no page
// or journal waits, it removes Project.dat, and without that file a project is inactive.
// DisableProject and DeleteProject withdraw an active project's unfinished jobs too.
class Retirement : public CrawlTest {
 protected:
  // Moves the trash into the test's own folder, overwriting any value already set, so
  // DeleteProject does not fill the user's real trash.
  Retirement() { setenv("XDG_DATA_HOME", (FTemp / "data").c_str(), 1); }

  // A project whose start page was read and that queued two more jobs.
  static TProj TwoJobsProject() {
    // Link 0 is the start page, already done; links 1 and 2 are the open jobs 2000000A and
    // 2000000B. The tests rely on these positions.
    TProj proj = MakeProject();
    proj.Links.Items(0).Done = true;
    for (const char* job : {"2000000A", "2000000B"}) {
      TLink& link = proj.Links.AddUrl(std::string("http://host/gallery/") + job + ".jpg");
      link.JobId = job;
      link.Level = 1;
    }
    proj.CurrImages = 2;
    return proj;
  }
  // Starts the program again on the same folders, and closes it.
  void Close(FakeJobs& jobs) { Restart(jobs)->Crawl.CompleteJobs(); }
  bool Deleted(const std::string& jobId) const {
    return std::count(FJobs.Deleted.begin(), FJobs.Deleted.end(), jobId) > 0;
  }
  bool HasProjectFile(const std::string& name) const {
    return fs::exists(ProjectDir(name) + "Project.dat");
  }
};

TEST_F(Retirement, AProjectEndsAtTheCloseThatFindsItsLastJobFinished) {
  WriteProjectFolder("Gallery", TwoJobsProject());
  // Here 6, and 8 further down, count as finished, while 2 is still going.
  FJobs.States = {{"2000000A", 6}, {"2000000B", 2}};
  StartUp();
  FCrawl.CompleteJobs();
  EXPECT_EQ(FJobs.Deleted, std::vector<std::string>{"2000000A"});
  ASSERT_TRUE(HasProjectFile("Gallery"));
  EXPECT_TRUE(LoadSaved("Gallery").Links.Items(1).Done);
  EXPECT_FALSE(LoadSaved("Gallery").Links.Items(2).Done);

  // Active at the next start; the second job finishes later.
  FJobs.States["2000000B"] = 8;
  FJobs.Deleted.clear();
  // The project is read back from Project.dat, where 2000000A is already done, so 2000000B is the
  // one job left to delete.
  Close(FJobs);
  EXPECT_EQ(FJobs.Deleted, std::vector<std::string>{"2000000B"});
  EXPECT_FALSE(HasProjectFile("Gallery"));
}

TEST_F(Retirement, JobsWithoutStateFilesAreFinished) {
  TProj proj = TwoJobsProject();
  proj.Links.Items(0).Done = false;
  WriteProjectFolder("Gallery", proj);
  StartUp();
  FCrawl.CompleteJobs();
  EXPECT_EQ(FJobs.Deleted, (std::vector<std::string>{"10000001", "2000000A", "2000000B"}));
  EXPECT_FALSE(HasProjectFile("Gallery"));
  EXPECT_TRUE(fs::is_directory(ProjectDir("Gallery")));
}

TEST_F(Retirement, InactiveEntriesAreNeverExamined) {
  WriteProjectFolder("Gallery", TwoJobsProject());
  const std::string before = ReadBytes(ProjectDir("Gallery") + "Project.dat");
  StartUp();
  // Image index 0 makes the entry inactive. Without state files its jobs would count as finished,
  // so an examined project would have lost Project.dat.
  FProjects.SetImageIndex(*FProjects.Find("Gallery"), 0);
  FCrawl.CompleteJobs();
  EXPECT_TRUE(FJobs.Deleted.empty());
  EXPECT_EQ(ReadBytes(ProjectDir("Gallery") + "Project.dat"), before);
}

TEST_F(Retirement, APageNotReadYetKeepsItsProjectGoing) {
  WriteProjectFolder("Gallery", TwoJobsProject());
  TProj journaled = MakeProject("1000000E");
  journaled.Links.AddUrl("http://host/gallery/j.jpg").JobId = "2000000F";
  WriteProjectFolder("Journaled", journaled);
  StartUp();
  Deliver("2000000B", "<img src=\"c.jpg\">");  // a finished page job
  // An empty journal is enough to hold the project back. It is written after StartUp so that the
  // close finds it.
  SaveJournal({}, ProjectDir("Journaled") + JournalName);
  FCrawl.CompleteJobs();
  for (const char* name : {"Gallery", "Journaled"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(HasProjectFile(name));
    TProj saved = LoadSaved(name);
    EXPECT_TRUE(saved.Links.Items(saved.Links.Count() - 1).Done);
  }
  // The next start reads the page; the close after that retires the project.
  const auto program = Restart(FJobs);
  // The page's link is already done, yet the page is still read, because the project stayed
  // active. Its picture adds a fourth link to the three.
  program->Crawl.ProcessPages();
  EXPECT_FALSE(PageWaits("2000000B"));
  EXPECT_EQ(LoadSaved("Gallery").Links.Count(), 4);
  FJobs.States.clear();
  program->Crawl.CompleteJobs();
  EXPECT_FALSE(HasProjectFile("Gallery"));
  EXPECT_FALSE(HasProjectFile("Journaled"));
}

TEST_F(Retirement, APageThatFailedDoesNotHoldItsProjectBack) {
  WriteProjectFolder("Gallery", TwoJobsProject());
  StartUp();
  Deliver("2000000B", "<img src=\"c.jpg\">");
  FJobs.FailWhen = [](const TNMJob&) { return true; };
  EXPECT_THROW(FCrawl.ProcessPages(), Exception);
  ASSERT_TRUE(PageWaits("2000000B"));
  // The page's failure came in this same run, so CompleteJobs does not wait for it; otherwise a
  // page that cannot be processed would keep the project going at each close.
  FCrawl.CompleteJobs();
  EXPECT_FALSE(HasProjectFile("Gallery"));
}

TEST_F(Retirement, NoJobFileGoesBeforeItsLinkIsSavedAsDone) {
  WriteProjectFolder("Gallery", TwoJobsProject());
  StartUp();
  // Project.dat cannot be replaced: a folder stands in its place.
  fs::remove(ProjectDir("Gallery") + "Project.dat");
  fs::create_directories(ProjectDir("Gallery") + "Project.dat/x");
  // Saving comes first and throws, so the deletion is not reached.
  EXPECT_THROW(FCrawl.CompleteJobs(), Exception);
  EXPECT_TRUE(FJobs.Deleted.empty());
}

TEST_F(Retirement, DisableWithdrawsRunningJobsAtOnce) {
  TProj proj = TwoJobsProject();
  proj.Links.Items(1).Done = true;
  WriteProjectFolder("Gallery", proj);
  // Project.dat does not name 2000000C; the journal does, and disabling has to withdraw that job
  // as well.
  SaveJournal({{"2000000C", 1, true, "http://host/gallery/c.jpg", "c.jpg"}},
              ProjectDir("Gallery") + JournalName);
  FJobs.States = {{"2000000B", 3}, {"2000000C", 2}};
  StartUp();
  TProjectEntry* entry = FProjects.Find("Gallery");

  FCrawl.DisableProject(*entry);

  EXPECT_EQ(FJobs.Deleted, (std::vector<std::string>{"2000000B", "2000000C"}));
  EXPECT_FALSE(HasProjectFile("Gallery"));
  EXPECT_FALSE(fs::exists(ProjectDir("Gallery") + JournalName));
  EXPECT_FALSE(entry->Active());
  EXPECT_NE(entry->Proj, nullptr);
  // A page of the project that arrives afterwards is deleted unread.
  Deliver("2000000B", "<img src=\"late.jpg\">");
  FCrawl.ProcessPages();
  EXPECT_FALSE(PageWaits("2000000B"));
  EXPECT_TRUE(FJobs.Submitted.empty());

  // Again: nothing.
  FJobs.Deleted.clear();
  FCrawl.DisableProject(*entry);
  EXPECT_TRUE(FJobs.Deleted.empty());
}

TEST_F(Retirement, DeleteMovesTheFolderToTheTrash) {
  WriteProjectFolder("Active", TwoJobsProject());
  WriteProjectFolder("Inactive", TwoJobsProject());
  // Without Project.dat the folder is listed as inactive, so deleting it withdraws no jobs.
  fs::remove(ProjectDir("Inactive") + "Project.dat");
  WriteBytes(ProjectDir("Inactive") + "p.jpg", "picture");
  StartUp();
  const struct {
    const char* name;
    std::vector<std::string> jobsDeleted;
  } cases[] = {{"Inactive", {}}, {"Active", {"2000000A", "2000000B"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FJobs.Deleted.clear();
    TProjectEntry& entry = *FProjects.Find(c.name);
    FCrawl.DeleteProject(entry);
    EXPECT_EQ(FJobs.Deleted, c.jobsDeleted);
    EXPECT_FALSE(fs::exists(ProjectDir(c.name)));
    EXPECT_TRUE(fs::is_directory(FTemp / ("data/Trash/files/" + std::string(c.name))));
    EXPECT_FALSE(entry.Active());
  }
  EXPECT_EQ(ReadBytes(FTemp / "data/Trash/files/Inactive/p.jpg"), "picture");
}

TEST_F(Retirement, DeleteNeverTrashesMoreThanAProjectFolder) {
  StartUp();
  // Joined to the projects folder, the first two would name that folder itself and the third its
  // parent.
  for (const char* caption : {"", ".", ".."}) {
    SCOPED_TRACE(caption);
    FCrawl.DeleteProject(FProjects.Add(caption));
    EXPECT_TRUE(fs::is_directory(FSettings.ProjDir));
    EXPECT_FALSE(fs::exists(FTemp / "data/Trash/files"));
  }
}

}  // namespace
}  // namespace pictaro::test

// The crawl as the main window runs it: the page timer's tick and its guard,
// the index page rebuilt after changes, the hourglass of the long commands, and
// what Disable and Delete leave in the panes and the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "projects/Proj.h"
#include "shell/core/MainState.h"
#include "tests/ErrorOf.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/jobs/FakeJobs.h"
#include "tests/shell/RecordingView.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

using test::ErrorOf;

class MainStateCrawl : public testing::Test {
 protected:
  // The constructor's third argument of 1 to setenv replaces a value already set, so settings and
  // trash go into the temp folder whatever the user's own session says.
  MainStateCrawl() {
    setenv("XDG_CONFIG_HOME", (FProgram / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (FProgram / "data").c_str(), 1);
  }

  // Projects on disk before this call are listed by it; a folder added afterwards needs
  // ListProjects. Tick does its work once both steps have run, in this order.
  void Start() {
    FState.SetUpFolders();
    FState.LoadSettings();
  }
  // A project folder with a Project.dat whose start page is job startJob and
  // whose further jobs are jobs; listed by Start.
  void WriteProject(const std::string& name, const std::string& startJob = "10000001",
                    const std::vector<std::string>& jobs = {}) {
    const std::string folder = FProgram / ("Projects/" + name);
    fs::create_directories(folder);
    TProj proj;
    // The start page has to be added first: its place as first link is what makes it the start
    // page.
    proj.Links.AddUrl("http://host/" + name + "/").JobId = startJob;
    for (const std::string& job : jobs) proj.Links.AddUrl("http://host/" + job).JobId = job;
    proj.MaxLevels = 2;
    proj.MaxPages = 20;
    proj.MaxImages = 60;
    SaveProject(proj, folder + "/Project.dat");
  }
  // Plays the download manager finishing a page: the file is named after the job, as 10000009.htm.
  // Call it after SetUpFolders, which makes the temp folder.
  void Deliver(const std::string& jobId, const std::string& html) {
    WriteBytes(FState.TempDir() + jobId + ".htm", html);
  }
  // A tick that runs takes the delivered page away, so a file still there means the tick held
  // back.
  bool PageWaits(const std::string& jobId) const {
    return fs::exists(FState.TempDir() + jobId + ".htm");
  }

  // FState holds on to the view and the jobs and takes the folder's path, so it is declared last:
  // built after them and destroyed before them.
  TempDir FProgram;
  RecordingView FView;
  FakeJobs FJobs;
  TMainState FState{FView, FProgram.Path(), "pictaro", FJobs};
};

// Job 10000009 belongs to no project, yet a working tick removes its page. That makes the page a
// plain marker of whether the guard let the tick through.
TEST_F(MainStateCrawl, TheTickWaitsForStartUpAndForAnOpenErrorBox) {
  FState.SetUpFolders();
  Deliver("10000009", "nobody's");
  FState.Tick();  // settings not read, projects not listed
  EXPECT_TRUE(PageWaits("10000009"));

  FState.LoadSettings();
  FView.ErrorShowing = true;
  FState.Tick();
  EXPECT_TRUE(PageWaits("10000009"));

  FView.ErrorShowing = false;
  FState.Tick();
  EXPECT_FALSE(PageWaits("10000009"));
}

TEST_F(MainStateCrawl, ChangesRebuildTheIndexOnce) {
  Start();
  FState.SetChanged(true);
  // The second change falls before the tick and is merged with the first: one rebuild, one
  // refresh. The next tick finds the flag cleared and does nothing.
  FState.SetChanged(true);
  FState.Tick();
  EXPECT_EQ(FView.Refreshes, 1);
  EXPECT_FALSE(FState.Changed());
  FState.Tick();
  EXPECT_EQ(FView.Refreshes, 1);
  EXPECT_TRUE(fs::exists(FState.IndexFile()));
  // A failing refresh is no error of the tick.
  FView.RefreshFails = true;
  FState.SetChanged(true);
  EXPECT_NO_THROW(FState.Tick());
}

TEST_F(MainStateCrawl, AnIndexPageThatCannotBeWrittenIsReportedOnce) {
  Start();
  // The index page cannot be replaced: a folder stands in its place.
  fs::remove(FState.IndexFile());
  // The folder is given a child so that it is not empty, and a file cannot simply be renamed over
  // it.
  fs::create_directories(FState.IndexFile() + "/x");
  FState.SetChanged(true);
  // Any message will do here; what counts is that the first failure gets out of the tick, while
  // the same failure at the next change stays quiet.
  EXPECT_NE(ErrorOf([&] { FState.Tick(); }), "no error");
  FState.SetChanged(true);
  EXPECT_NO_THROW(FState.Tick());
  // Mended, and broken again: news once more.
  fs::remove_all(FState.IndexFile());
  FState.SetChanged(true);
  // This successful rebuild is what makes the next failure count as new. Without it the last
  // expectation would meet the silence checked above.
  FState.Tick();
  fs::remove(FState.IndexFile());
  fs::create_directories(FState.IndexFile() + "/x");
  FState.SetChanged(true);
  EXPECT_NE(ErrorOf([&] { FState.Tick(); }), "no error");
}

TEST_F(MainStateCrawl, TheCloseRetiresWithTheHourglassAlsoWhenItFails) {
  WriteProject("Gallery");
  Start();
  FState.CompleteJobs();
  // BusyCount adds up the hourglasses shown and BusyDepth those still open, so 1 and 0 mean shown
  // once and taken away again.
  EXPECT_EQ(FView.BusyCount, 1);
  EXPECT_EQ(FView.BusyDepth, 0);

  WriteProject("Broken", "10000002", {"2000000A"});
  FState.ListProjects();
  // The order matters: the project is listed while its file can still be read, then a job is
  // finished, and then a folder takes the file's place so that completing fails. The depth must
  // return to 0 although an exception leaves the call.
  FJobs.States["2000000A"] = 8;
  fs::remove(FProgram / "Projects/Broken/Project.dat");
  fs::create_directories(FProgram / "Projects/Broken/Project.dat/x");
  EXPECT_NE(ErrorOf([&] { FState.CompleteJobs(); }), "no error");
  EXPECT_EQ(FView.BusyDepth, 0);
}

TEST_F(MainStateCrawl, DisableActsOnTheSelectedProjectOnly) {
  WriteProject("Gallery", "10000001", {"2000000A"});
  FJobs.States["2000000A"] = 3;
  Start();
  FState.DisableSelected();  // nothing selected: nothing
  EXPECT_TRUE(FJobs.Deleted.empty());
  EXPECT_TRUE(fs::exists(FProgram / "Projects/Gallery/Project.dat"));

  FState.SelectionChanged(FState.Projects().Find("Gallery"));
  FState.DisableSelected();
  // The start page's job is deleted along with the further one, in the order of the links. The
  // project stays in the list, but inactive.
  EXPECT_EQ(FJobs.Deleted, (std::vector<std::string>{"10000001", "2000000A"}));
  EXPECT_FALSE(FState.Projects().Find("Gallery")->Active());
  EXPECT_EQ(FView.BusyDepth, 0);
}

TEST_F(MainStateCrawl, DeleteLeavesNothingOfTheProjectInThePanesOrTheList) {
  WriteProject("Active", "10000001", {"2000000A"});
  // A folder without Project.dat is listed as inactive, so the loop covers deletion both with and
  // without jobs.
  fs::create_directories(FProgram / "Projects/Inactive");
  Start();
  for (const char* name : {"Inactive", "Active"}) {
    SCOPED_TRACE(name);
    FState.SelectionChanged(FState.Projects().Find(name));
    // A value put in by hand, so that the empty one expected below must come from the deletion.
    FView.Watched = "something";
    FState.DeleteSelected();
    EXPECT_FALSE(fs::exists(FProgram / ("Projects/" + std::string(name))));
    EXPECT_EQ(FState.Projects().Find(name), nullptr);
    EXPECT_EQ(FState.Selected(), nullptr);
    EXPECT_EQ(FState.CurrProject(), "");
    EXPECT_EQ(FView.Watched, "");
    EXPECT_EQ(FView.Shown(TPane::Picture), "about:blank");
    EXPECT_EQ(FView.BusyDepth, 0);
  }
  EXPECT_EQ(FState.Projects().Count(), 0);
  // With nothing selected: nothing.
  FState.DeleteSelected();
}

TEST_F(MainStateCrawl, DeleteNeverTrashesMoreThanAProjectFolder) {
  Start();
  // Appended to the projects folder, the first two captions name that folder itself and the third
  // its parent. The entry leaves the list, but nothing may reach the trash, which lies under the
  // data folder set in the constructor.
  for (const char* caption : {"", ".", ".."}) {
    SCOPED_TRACE(caption);
    FState.SelectionChanged(&FState.Projects().Add(caption));
    FState.DeleteSelected();
    EXPECT_TRUE(fs::is_directory(FState.ProjDir()));
    EXPECT_FALSE(fs::exists(FProgram / "data/Trash/files"));
    EXPECT_EQ(FState.Projects().Count(), 0);
  }
}

}  // namespace
}  // namespace pictaro::test

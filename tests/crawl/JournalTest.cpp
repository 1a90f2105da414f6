// The crawl's journal: its bytes, and a crawl that resumes after being killed
// between submitting a page's jobs and saving Project.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "crawl/Journal.h"
#include "jobs/NMJobs.h"
#include "tests/crawl/CrawlFixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

TEST(JournalBytes, ReadBackAsWritten) {
  const std::vector<TJournalEntry> entries = {
      {"2000000A", 1, true, "http://h/a b%41\t\xC3\xA9\x01.jpg", "a b%41\t\xC3\xA9.jpg"},
      {"2000000C", 2147483647, false, "http://h/p.html", "2000000C.htm"},
  };
  const std::string bytes = WriteJournal(entries);
  const auto read = ReadJournal(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, entries);
  EXPECT_EQ(ReadJournal(WriteJournal({})), std::vector<TJournalEntry>{});

  // Anything but a whole journal is none.
  const std::string entry = "2000000A 1 picture http://h/a.jpg a.jpg\n";
  const std::string cases[] = {
      "",
      bytes.substr(0, bytes.size() - 1),
      bytes.substr(0, bytes.find("end")),
      bytes + "x",
      "Pictaro crawl journal 2\nend\n",
      "Pictaro crawl journal 1\n2000000- 1 picture http://h/a.jpg a.jpg\nend\n",
      "Pictaro crawl journal 1\n2000000A 1x picture http://h/a.jpg a.jpg\nend\n",
      "Pictaro crawl journal 1\n2000000A 1 movie http://h/a.jpg a.jpg\nend\n",
      "Pictaro crawl journal 1\n2000000A 1 picture http://h/a%4.jpg a.jpg\nend\n",
      "Pictaro crawl journal 1\n2000000A 1 picture http://h/a.jpg\nend\n",
      "Pictaro crawl journal 1\n" + entry + entry.substr(0, 20) + "\nend\n",
  };
  for (const std::string& text : cases) EXPECT_FALSE(ReadJournal(text)) << text;
}

using Recovery = CrawlTest;

TEST_F(Recovery, JournaledJobsAreRecordedOnceEach) {
  TProj proj = MakeProject();
  TLink& saved = proj.Links.AddUrl("http://host/gallery/c.jpg");
  saved.JobId = "2000000C";
  saved.Level = 1;
  proj.CurrImages = 1;
  WriteProjectFolder("Gallery", proj);
  const std::vector<TJournalEntry> journal = {
      {"2000000A", 1, true, "http://host/gallery/a.jpg", "a.jpg"},           // written
      {"2000000B", 1, false, "http://host/gallery/b.html", "2000000B.htm"},  // in part
      {"2000000C", 1, true, "http://host/gallery/c.jpg", "c.jpg"},           // saved already
      {"2000000D", 1, true, "http://host/gallery/d.jpg", "d.jpg"},           // not begun
      {"2000000E", 1, true, "http://host/gallery/c.jpg", "c.jpg"},  // another job's address
  };
  SaveJournal(journal, ProjectDir("Gallery") + JournalName);
  FJobs.States["2000000A"] = 8;
  FJobs.States["2000000C"] = 3;

  StartUp();
  FCrawl.RecoverProjects();

  // The jobs not written whole are written again under their identifiers.
  std::set<std::string> rewritten;
  for (const TNMJob& job : FJobs.Submitted) rewritten.insert(job.JobId);
  EXPECT_EQ(rewritten, (std::set<std::string>{"2000000B", "2000000D"}));
  const TNMJob* page = FJobs.ForUrl("http://host/gallery/b.html");
  EXPECT_EQ(page->LocalFolder, TempFolder());
  EXPECT_EQ(page->LocalFile, "2000000B.htm");
  const TNMJob* picture = FJobs.ForUrl("http://host/gallery/d.jpg");
  EXPECT_EQ(picture->LocalFolder, ProjectDir("Gallery"));
  EXPECT_EQ(picture->LocalFile, "d.jpg");
  EXPECT_EQ(picture->Title, "<Pictaro: Gallery>");
  EXPECT_EQ(FJobs.State("2000000A"), 8);  // untouched
  EXPECT_EQ(FJobs.State("2000000C"), 3);
  // The job of an address queued under another job is withdrawn.
  EXPECT_NE(std::find(FJobs.Deleted.begin(), FJobs.Deleted.end(), "2000000E"), FJobs.Deleted.end());

  TProj recovered = LoadSaved("Gallery");
  std::vector<std::string> jobIds;
  for (const TLink& link : recovered.Links) jobIds.push_back(link.JobId);
  EXPECT_EQ(jobIds,
            (std::vector<std::string>{"10000001", "2000000C", "2000000A", "2000000B", "2000000D"}));
  EXPECT_EQ(recovered.Links.Items(3).Level, 1);
  EXPECT_EQ(recovered.CurrImages, 3);
  EXPECT_EQ(recovered.CurrPages, 1);
  EXPECT_FALSE(fs::exists(ProjectDir("Gallery") + JournalName));
  // In memory as on disk.
  EXPECT_EQ(WriteProject(*FProjects.Find("Gallery")->Proj), WriteProject(recovered));
}

TEST_F(Recovery, AJournalThatIsNotWholeIsDropped) {
  WriteProjectFolder("Gallery", MakeProject());
  const std::string before = ReadBytes(ProjectDir("Gallery") + "Project.dat");
  WriteBytes(ProjectDir("Gallery") + JournalName, "Pictaro crawl journal 1\n2000000A 1 pic");
  StartUp();
  FCrawl.RecoverProjects();
  EXPECT_TRUE(FJobs.Submitted.empty());
  EXPECT_FALSE(fs::exists(ProjectDir("Gallery") + JournalName));
  EXPECT_EQ(ReadBytes(ProjectDir("Gallery") + "Project.dat"), before);
}

// A crawl killed right after submitting a page's first jobs: the next start
// finds them written and does not queue them again.
TEST_F(Recovery, AKillBetweenSubmissionAndSaveNeitherLosesNorRepeatsAJob) {
  StartUp();
  AddProject("Gallery");
  Deliver("10000001", R"(<img src="a.jpg"><img src="b.jpg"><a href="p.html">p</a>)");
  // The third job fails: as far as the disk goes, the program died there.
  FJobs.FailWhen = [](const TNMJob& job) { return job.Url == "http://host/gallery/p.html"; };
  EXPECT_THROW(FCrawl.ProcessPages(), Exception);
  FJobs.FailWhen = nullptr;
  ASSERT_EQ(LoadSaved("Gallery").Links.Count(), 1);

  // Started again on the same folders and download manager.
  ASSERT_EQ(FJobs.Submitted.size(), 2u);
  const auto program = Restart(FJobs);
  program->Crawl.RecoverProjects();
  program->Crawl.ProcessPages();

  std::multiset<std::string> urls;
  for (const TNMJob& job : FJobs.Submitted) urls.insert(job.Url);
  EXPECT_EQ(urls,
            (std::multiset<std::string>{"http://host/gallery/a.jpg", "http://host/gallery/b.jpg",
                                        "http://host/gallery/p.html"}));
  EXPECT_FALSE(PageWaits("10000001"));
  TProj saved = LoadSaved("Gallery");
  EXPECT_EQ(saved.Links.Count(), 4);
  EXPECT_EQ(saved.CurrImages, 2);
  EXPECT_EQ(saved.CurrPages, 1);
}

// A crawl stopped at each step of a page's batch (before each submission,
// before its jobs are brought to disk, before Project.dat is saved, before the
// page is deleted): the next start hands out no identifier twice, queues every
// link once and loses none.
TEST_F(Recovery, AStopAtAnyStepOfAPageBatchLosesNoLinkAndReusesNoIdentifier) {
  const std::string html =
      R"(<img src="a.jpg"><img src="b.jpg"><a href="p.html">p</a><a href="q.html">q</a>)";
  const std::set<std::string> links = {GalleryStart, "http://host/gallery/a.jpg",
                                       "http://host/gallery/b.jpg", "http://host/gallery/p.html",
                                       "http://host/gallery/q.html"};
  struct Stop {};
  // Steps 0-3: before each submission; 4: before the durable mark; 5: after
  // it; 6: after the save, before the page is deleted.
  for (int stop = 0; stop <= 6; ++stop) {
    SCOPED_TRACE("stopped at step " + std::to_string(stop));
    const std::string folder = FTemp / ("run" + std::to_string(stop));
    FakeJobs jobs;
    {
      CrawlProgram first(folder, jobs);
      std::filesystem::create_directories(first.Settings.ProjectFolder("Gallery"));
      SaveProject(MakeProject(), ProjectFilePath(first.Settings.ProjDir, "Gallery"));
      first.ListProjects();
      WriteBytes(first.Settings.TempDir + "10000001.htm", html);
      int step = 0;
      jobs.BeforeStep = [&](const std::string&) {
        if (step++ == stop) throw Stop{};
      };
      jobs.AfterDurable = [&] {
        if (step++ == stop) throw Stop{};
      };
      try {
        first.Crawl.ProcessPages();
      } catch (const Stop&) {
      }
      jobs.BeforeStep = nullptr;
      jobs.AfterDurable = nullptr;
      // Stopped after the save: the page is still there to be read again.
      if (stop == 6) WriteBytes(first.Settings.TempDir + "10000001.htm", html);
    }
    CrawlProgram next(folder, jobs);
    next.ListProjects();
    next.Crawl.RecoverProjects();
    next.Crawl.ProcessPages();

    EXPECT_FALSE(platform::FileExists(next.Settings.TempDir + "10000001.htm"));
    const TProj saved = std::move(*LoadProject(ProjectFilePath(next.Settings.ProjDir, "Gallery")));
    std::set<std::string> queued, ids;
    for (const TLink& link : saved.Links) {
      EXPECT_TRUE(queued.insert(link.Url).second) << link.Url << " queued twice";
      EXPECT_TRUE(ids.insert(link.JobId).second) << link.JobId << " names two links";
      EXPECT_TRUE(link.JobId == "10000001" || jobs.IsWritten(link.JobId)) << link.JobId;
    }
    EXPECT_EQ(queued, links);
    EXPECT_EQ(saved.CurrImages, 2);
    EXPECT_EQ(saved.CurrPages, 2);
    // An identifier is only ever written again for its own address, and an
    // address never gets a second job.
    std::map<std::string, std::string> addressOf, jobOf;
    for (const TNMJob& job : jobs.Submitted) {
      EXPECT_EQ(addressOf.emplace(job.JobId, job.Url).first->second, job.Url)
          << job.JobId << " handed out twice";
      EXPECT_EQ(jobOf.emplace(job.Url, job.JobId).first->second, job.JobId)
          << job.Url << " fetched twice";
    }
    // What the counter hands out next is new.
    const std::string fresh = NewJobId();
    EXPECT_EQ(addressOf.count(fresh), 0u) << fresh;
  }
}

TEST_F(Recovery, PagesOfJournaledJobsWaitForTheirJobsToBeRecorded) {
  StartUp();
  TProj proj = MakeProject();
  WriteProjectFolder("Gallery", proj);
  SaveJournal({{"2000000B", 1, false, "http://host/gallery/b.html", "2000000B.htm"}},
              ProjectDir("Gallery") + JournalName);
  FProgram.ListProjects();
  Deliver("2000000B", R"(<img src="x.jpg">)");
  // The journal cannot be finished yet: its job must be written again.
  FJobs.FailWhen = [](const TNMJob&) { return true; };
  EXPECT_THROW(FCrawl.ProcessPages(), Exception);
  EXPECT_NO_THROW(FCrawl.ProcessPages());
  EXPECT_TRUE(PageWaits("2000000B"));

  FJobs.FailWhen = nullptr;
  FCrawl.ProcessPages();
  EXPECT_FALSE(PageWaits("2000000B"));
  TProj saved = LoadSaved("Gallery");
  ASSERT_EQ(saved.Links.Count(), 3);
  EXPECT_EQ(saved.Links.Items(2).Url, "http://host/gallery/x.jpg");
  EXPECT_EQ(saved.Links.Items(2).Level, 2);
}

}  // namespace
}  // namespace pictaro::test

// A round of pages: delivered pages turned into jobs and links, pages of no
// active project deleted unread, and errors reported once per page.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/ErrorOf.h"
#include "tests/crawl/CrawlFixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

using ProcessPages = CrawlTest;

using test::ErrorOf;

TEST_F(ProcessPages, AGalleryPageBecomesJobsAndLinks) {
  StartUp();
  AddProject("Gallery");
  DeliverFixture("10000001", "gallery-index.html");

  FCrawl.ProcessPages();

  ASSERT_EQ(FJobs.Submitted.size(), 5u);
  const struct {
    std::string url;
    std::string localFile;  // empty: JobId.htm in Temp
  } expected[] = {
      {"http://host/gallery/a.jpg", "a.jpg"},
      {"http://otherhost/img/b.gif", "b.gif"},
      {"http://host/gallery/show.cgi?id=3", "show.cgi"},
      {"http://host/gallery/2000/", ""},
      {"http://host/gallery/more.html", ""},
  };
  TProj saved = LoadSaved("Gallery");
  for (const auto& e : expected) {
    SCOPED_TRACE(e.url);
    const TNMJob* job = FJobs.ForUrl(e.url);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->Title, "<Pictaro: Gallery>");
    EXPECT_EQ(job->Referer, "");
    EXPECT_EQ(job->LocalFolder, e.localFile.empty() ? TempFolder() : ProjectDir("Gallery"));
    EXPECT_EQ(job->LocalFile, e.localFile.empty() ? job->JobId + ".htm" : e.localFile);
    const TLink* link = saved.Links.FindUrl(e.url);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->JobId, job->JobId);
    EXPECT_EQ(link->Level, 1);
    EXPECT_FALSE(link->Done);
  }
  EXPECT_EQ(saved.Links.Count(), 6);
  EXPECT_EQ(saved.CurrImages, 3);
  EXPECT_EQ(saved.CurrPages, 2);
  EXPECT_FALSE(PageWaits("10000001"));
  EXPECT_FALSE(fs::exists(ProjectDir("Gallery") + JournalName));
  EXPECT_TRUE(FProgram.Errors.empty());
}

TEST_F(ProcessPages, TheOptionFollowsHttpsAndResponsivePictures) {
  StartUp();
  AddProject("Secure", MakeProject("10000001", "https://host/gallery/index.html"));
  const std::string page = R"(<img srcset="s.jpg 1x, l.jpg 2x"><a href="more.html">More</a>)"
                           R"(<a href="http://host/gallery/plain.html">Plain</a>)";
  // Off, as the settings file left it: an https project gets nothing.
  Deliver("10000001", page);
  FCrawl.ProcessPages();
  EXPECT_TRUE(FJobs.Submitted.empty());

  FSettings.ModernWeb = true;
  AddProject("Secure 2", MakeProject("10000002", "https://host/gallery/index.html"));
  Deliver("10000002", page);
  FCrawl.ProcessPages();
  ASSERT_EQ(FJobs.Submitted.size(), 3u);
  EXPECT_EQ(FJobs.ForUrl("https://host/gallery/s.jpg")->LocalFile, "s.jpg");
  EXPECT_EQ(FJobs.ForUrl("https://host/gallery/l.jpg")->LocalFolder, ProjectDir("Secure 2"));
  EXPECT_EQ(FJobs.ForUrl("https://host/gallery/more.html")->LocalFolder, TempFolder());
  EXPECT_EQ(FJobs.ForUrl("http://host/gallery/plain.html"), nullptr);  // out of its scope
  EXPECT_EQ(LoadSaved("Secure 2").CurrImages, 2);
}

TEST_F(ProcessPages, PagesOfNoActiveProjectGoUnreadAndOtherFilesStay) {
  StartUp();
  TProjectEntry& disabled = AddProject("Disabled", MakeProject("1000000F"));
  FProjects.SetImageIndex(disabled, 0);
  const std::string before = ReadBytes(ProjectDir("Disabled") + "Project.dat");
  // Pages of no active project: the disabled project's, nobody's, names that
  // are no job of anyone's (a stray page, another letter case, a copy the
  // download manager numbered), each deleted unread.
  const std::vector<std::string> stray = {"1000000F.htm", "10000009.htm",    "index.htm",
                                          "1000000a.htm", "10000005(1).htm", "X.HTM"};
  for (const std::string& name : stray) WriteBytes(TempFolder() + name, "<a href=\"a.jpg\">a</a>");
  // Not pages: another extension, a hidden file, a link, a folder, a pipe.
  for (const char* name : {"1000000A.html", ".1000000B.htm"}) WriteBytes(TempFolder() + name, "x");
  WriteBytes(FTemp / "outside.htm", "outside");
  fs::create_symlink(FTemp / "outside.htm", TempFolder() + "1000000C.htm");
  fs::create_directories(TempFolder() + "1000000D.htm");
  ASSERT_EQ(mkfifo((TempFolder() + "1000000E.htm").c_str(), 0600), 0);

  FCrawl.ProcessPages();

  std::set<std::string> left;
  for (const auto& file : fs::directory_iterator(TempFolder())) left.insert(file.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"1000000A.html", ".1000000B.htm", "1000000C.htm",
                                         "1000000D.htm", "1000000E.htm"}));
  EXPECT_EQ(ReadBytes(FTemp / "outside.htm"), "outside");
  EXPECT_EQ(ReadBytes(ProjectDir("Disabled") + "Project.dat"), before);
  EXPECT_TRUE(FJobs.Submitted.empty());
}

TEST_F(ProcessPages, EachAddressIsQueuedOnceExactlyAsWritten) {
  StartUp();
  AddProject("Gallery");
  Deliver("10000001", R"(<a href="p1.html">1</a><a href="p2.html">2</a>)");
  FCrawl.ProcessPages();
  ASSERT_EQ(FJobs.Submitted.size(), 2u);
  // The same picture on both pages, and its letter-case twin on the second.
  Deliver(FJobs.ForUrl("http://host/gallery/p1.html")->JobId, R"(<img src="x.jpg">)");
  Deliver(FJobs.ForUrl("http://host/gallery/p2.html")->JobId,
          R"(<img src="X.jpg"><a href="x.jpg">x</a><img src="sub/">)"
          R"(<img src="%2E%2E"><img src="a%2F..%2F..%2Fb.jpg">)");

  FCrawl.ProcessPages();

  std::multiset<std::string> urls;
  for (const TNMJob& job : FJobs.Submitted) urls.insert(job.Url);
  EXPECT_EQ(urls, (std::multiset<std::string>{
                      "http://host/gallery/p1.html", "http://host/gallery/p2.html",
                      "http://host/gallery/x.jpg", "http://host/gallery/X.jpg",
                      "http://host/gallery/sub/", "http://host/gallery/%2E%2E",
                      "http://host/gallery/a%2F..%2F..%2Fb.jpg"}));
  // Picture names that are no plain file name are the job's identifier.
  const TNMJob* folder = FJobs.ForUrl("http://host/gallery/sub/");
  EXPECT_EQ(folder->LocalFile, folder->JobId);
  const TNMJob* dots = FJobs.ForUrl("http://host/gallery/%2E%2E");
  EXPECT_EQ(dots->LocalFile, dots->JobId);
  const TNMJob* path = FJobs.ForUrl("http://host/gallery/a%2F..%2F..%2Fb.jpg");
  EXPECT_EQ(path->LocalFile, path->JobId + ".jpg");
  TProj saved = LoadSaved("Gallery");
  EXPECT_EQ(saved.Links.Count(), 8);
  EXPECT_EQ(saved.Links.Items(7).Level, 2);
  EXPECT_EQ(saved.CurrImages, 5);
}

TEST_F(ProcessPages, AFailingPageIsReportedOnceAndWaits) {
  StartUp();
  AddProject("Gallery");
  AddProject("Other", MakeProject("10000002", "http://other/"));
  const std::string failing = "http://host/gallery/b.jpg";
  FJobs.FailWhen = [&](const TNMJob& job) { return job.Url == failing; };
  Deliver("10000001", R"(<img src="a.jpg"><img src="b.jpg"><img src="c.jpg">)");

  // The first tick stops at the failing page and reports it.
  std::string failedJob;
  EXPECT_EQ(ErrorOf([&] { FCrawl.ProcessPages(); }).rfind("Unable to write to ", 0), 0u);
  EXPECT_TRUE(PageWaits("10000001"));
  ASSERT_EQ(FJobs.Deleted.size(), 1u);  // the job written in part
  failedJob = FJobs.Deleted[0];
  // The link of the failed job was not added, nor saved anywhere.
  EXPECT_EQ(LoadSaved("Gallery").Links.Count(), 1);
  EXPECT_EQ(FProjects.Find("Gallery")->Proj->Links.FindUrl(failing), nullptr);

  // Later ticks stay quiet about it and go on with the other pages.
  Deliver("10000002", R"(<img src="o.jpg">)");
  EXPECT_NO_THROW(FCrawl.ProcessPages());
  EXPECT_NO_THROW(FCrawl.ProcessPages());
  EXPECT_TRUE(PageWaits("10000001"));
  EXPECT_FALSE(PageWaits("10000002"));
  EXPECT_EQ(LoadSaved("Other").Links.Count(), 2);

  // Mended, the page is read again; what it had queued is not queued twice.
  FJobs.FailWhen = nullptr;
  FCrawl.ProcessPages();
  EXPECT_FALSE(PageWaits("10000001"));
  std::multiset<std::string> urls;
  for (const TNMJob& job : FJobs.Submitted) urls.insert(job.Url);
  EXPECT_EQ(urls, (std::multiset<std::string>{"http://host/gallery/a.jpg", failing,
                                              "http://host/gallery/c.jpg", "http://other/o.jpg"}));
  TProj saved = LoadSaved("Gallery");
  EXPECT_EQ(saved.Links.Count(), 4);
  EXPECT_EQ(saved.CurrImages, 3);
  EXPECT_EQ(saved.Links.FindUrl(failing)->JobId, failedJob);
  EXPECT_FALSE(fs::exists(ProjectDir("Gallery") + JournalName));

  // A new failure of the page is reported again.
  Deliver("10000001", "<img src=\"d.jpg\">");
  FJobs.FailWhen = [](const TNMJob&) { return true; };
  EXPECT_NE(ErrorOf([&] { FCrawl.ProcessPages(); }), "no error");
}

TEST_F(ProcessPages, AProjectFileThatCannotBeWrittenIsReportedOnce) {
  StartUp();
  AddProject("Gallery");
  Deliver("10000001", "<img src=\"a.jpg\">");
  // The project file cannot be replaced: a folder stands in its place.
  fs::remove(ProjectDir("Gallery") + "Project.dat");
  fs::create_directories(ProjectDir("Gallery") + "Project.dat/x");

  EXPECT_EQ(ErrorOf([&] { FCrawl.ProcessPages(); }),
            "Cannot create file " + ProjectDir("Gallery") + "Project.dat");
  EXPECT_NO_THROW(FCrawl.ProcessPages());
  EXPECT_TRUE(PageWaits("10000001"));
  // The picture's job was written once; the journal keeps it for the retry.
  EXPECT_EQ(FJobs.Submitted.size(), 1u);
  EXPECT_TRUE(fs::exists(ProjectDir("Gallery") + JournalName));

  fs::remove_all(ProjectDir("Gallery") + "Project.dat");
  FCrawl.ProcessPages();
  EXPECT_FALSE(PageWaits("10000001"));
  EXPECT_EQ(FJobs.Submitted.size(), 1u);
  EXPECT_EQ(LoadSaved("Gallery").Links.Count(), 2);
  EXPECT_FALSE(fs::exists(ProjectDir("Gallery") + JournalName));
}

TEST_F(ProcessPages, TheSameMessageFromAnotherPageIsReportedAgain) {
  StartUp();
  AddProject("Gallery");
  AddProject("Other", MakeProject("10000002", "http://other/"));
  FJobs.FailWhen = [](const TNMJob&) { return true; };
  // FakeJobs names the job in its message: both pages fail with one text.
  FJobs.Message = "Unable to write to the jobs folder";
  Deliver("10000001", R"(<img src="a.jpg">)");
  EXPECT_EQ(ErrorOf([&] { FCrawl.ProcessPages(); }), "Unable to write to the jobs folder");
  Deliver("10000002", R"(<img src="o.jpg">)");
  // The first page stays quiet; the second page's own failure is news.
  EXPECT_EQ(ErrorOf([&] { FCrawl.ProcessPages(); }), "Unable to write to the jobs folder");
  EXPECT_NO_THROW(FCrawl.ProcessPages());
  EXPECT_TRUE(PageWaits("10000001"));
  EXPECT_TRUE(PageWaits("10000002"));
}

}  // namespace
}  // namespace pictaro::test

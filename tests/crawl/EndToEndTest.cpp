// The crawl for real: a web site served by the test on 127.0.0.1 (and as
// "localhost", another host name), the download manager morvane fetching, and
// the crawl ticking, in this process or in a headless driver that is killed
// at random moments and started again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crawl/Crawl.h"
#include "crawl/NewProject.h"
#include "gallery/Indexer.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/crawl/RealCrawl.h"
#include "tests/crawl/Settled.h"
#include "tests/morvane/Harness.h"

// Real HTTP traffic drives both tests: a CrawlSite is filled, then started, then morvane is
// started, and only then does a crawl begin. The first test ticks the crawl in this process and
// compares pictures, link levels, counters and request counts with a hand-written expectation. The
// second runs the driver as a child process, once undisturbed and once through repeated kills on a
// single program folder, and compares the two Outcome values. Its driver runs use --no-close,
// because OutcomeOf reads Project.dat after the process has ended.
extern char** environ;

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morvane::test::Bytes;
using morvane::test::Morvane;

// A site of pages, pictures, redirects and missing files. "{OTHER}" in a page
// stands for the same server under the host name localhost.
class CrawlSite {
 public:
  ~CrawlSite() {
    // A site that was never started has no thread to join. Otherwise stop comes first: the join
    // waits for the listening loop, which returns only once the server is stopped.
    if (FThread.joinable()) {
      FServer.stop();
      FThread.join();
    }
  }

  // Pages, pictures and redirects are registered before Start; the handler reads these maps
  // without the lock.
  void Page(const std::string& path, const std::string& html) { FPages[path] = html; }
  void Picture(const std::string& path, std::string bytes) { FPictures[path] = std::move(bytes); }
  void Redirect(const std::string& from, const std::string& to) { FRedirects[from] = to; }

  void Start() {
    // One handler answers every GET, looking for a page, then a picture, then a redirect, and
    // giving 404 for the rest. The path is counted before the lookup, so redirected and missing
    // addresses count too.
    FServer.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The server handles requests on several threads, so the counter needs the lock; it is
        // released before the answer is built.
        std::lock_guard lock(FMutex);
        ++FRequests[req.path];
      }
      if (const auto page = FPages.find(req.path); page != FPages.end()) {
        std::string html = page->second;
        // Replaced while serving, since the port is unknown when pages are registered. 7 is the
        // length of the marker, and the inserted address does not contain it, so searching again
        // from the start ends.
        for (size_t at; (at = html.find("{OTHER}")) != std::string::npos;) {
          html.replace(at, 7, Other(""));
        }
        res.set_content(html, "text/html");
      } else if (const auto picture = FPictures.find(req.path); picture != FPictures.end()) {
        res.set_content(picture->second, "image/jpeg");
      } else if (const auto redirect = FRedirects.find(req.path); redirect != FRedirects.end()) {
        res.set_redirect(redirect->second);
      } else {
        res.status = 404;
        res.set_content("not here", "text/plain");
      }
    });
    // Bound before the thread starts, so Url and Other give the real port as soon as Start
    // returns.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
  }
  std::string Other(const std::string& path) const {
    return "http://localhost:" + std::to_string(FPort) + path;
  }
  int Requests(const std::string& path) {
    std::lock_guard lock(FMutex);
    // The lookup inserts 0 for a path that was never requested, which is why this method is not
    // const.
    return FRequests[path];
  }
  const std::map<std::string, std::string>& Pictures() const { return FPictures; }

 private:
  httplib::Server FServer;
  std::thread FThread;
  int FPort = 0;
  std::map<std::string, std::string> FPages;
  std::map<std::string, std::string> FPictures;
  std::map<std::string, std::string> FRedirects;
  // Guards FRequests only.
  std::mutex FMutex;
  std::map<std::string, int> FRequests;
};

TEST(CrawlEndToEnd, ASiteIsGrabbedWithinItsLimitsAndScope) {
  Morvane nm;
  CrawlSite site;
  site.Page(
      "/site/index.html",
      R"(<img src="a.jpg"><a href="sub/page1.html">Page 1</a>)"
      R"(<img src="{OTHER}/site/b.jpg"><a href="/other/out.html">Out of scope</a>)"
      R"(<a href="missing.html">Missing</a><a href="moved.html">Moved</a>)"
      R"(<a href="{OTHER}/site/elsewhere.html">Another host</a><a href="r.jpg">Moved picture</a>)");
  // a.jpg is linked a second time here; it must neither be listed nor fetched again.
  site.Page(
      "/site/sub/page1.html",
      R"(<img src="c.jpg"><a href="../a.jpg">Again</a><a href="deeper/page3.html">Deeper</a>)");
  site.Page("/site/sub/deeper/page3.html", R"(<img src="d.jpg"><a href="page4.html">Too deep</a>)");
  // Read as the page of the address it was asked for: its links resolve there.
  site.Page("/site/sub/page2.html", R"(<img src="e.jpg">)");
  site.Redirect("/site/moved.html", "/site/sub/page2.html");
  // The target lies outside /site/ and has another name, yet the picture is expected as r.jpg, the
  // name of the address asked for.
  site.Redirect("/site/r.jpg", "/pics/real.jpg");
  site.Page("/site/sub/deeper/page4.html", "never asked for");
  site.Page("/other/out.html", "never asked for");
  site.Page("/site/elsewhere.html", "never asked for");
  // Each picture has its own size and letter, so a mixed-up or shortened file shows in the
  // comparison.
  const std::map<std::string, std::string> pictures = {
      {"a.jpg", Bytes(5000, 'a')}, {"b.jpg", Bytes(6000, 'b')}, {"c.jpg", Bytes(7000, 'c')},
      {"d.jpg", Bytes(8000, 'd')}, {"e.jpg", Bytes(9000, 'e')}, {"r.jpg", Bytes(4000, 'r')}};
  for (const char* path :
       {"/site/a.jpg", "/site/b.jpg", "/site/sub/c.jpg", "/site/sub/deeper/d.jpg", "/site/e.jpg"}) {
    site.Picture(path, pictures.at(fs::path(path).filename()));
  }
  site.Picture("/pics/real.jpg", pictures.at("r.jpg"));
  site.Start();
  nm.Start({"--rescan-seconds", "1"});

  RealCrawl program;
  TNewProjectFields fields;
  fields.Name = "Site";
  fields.Url = site.Url("/site/index.html");
  CreateProject(program.Projects, program.Settings, fields, program.Jobs);
  ASSERT_TRUE(program.TickUntilSettled(180s)) << nm.Output();

  const std::string folder = program.Settings.ProjectFolder("Site");
  EXPECT_EQ(PicturesIn(folder), pictures) << nm.Output();
  // Read back from disk, so the checks cover what was saved; it must happen before CompleteJobs,
  // which removes the file.
  TProj saved = std::move(*LoadProject(folder + "Project.dat"));
  std::map<std::string, int> levels;
  // The map merges links with equal addresses; the count of 11 below is what reveals a link listed
  // twice.
  for (const TLink& link : saved.Links) levels[link.Url] = link.Level;
  const std::map<std::string, int> expected = {
      {site.Url("/site/index.html"), 0},
      {site.Url("/site/a.jpg"), 1},
      {site.Other("/site/b.jpg"), 1},
      {site.Url("/site/sub/page1.html"), 1},
      {site.Url("/site/missing.html"), 1},
      {site.Url("/site/moved.html"), 1},
      {site.Url("/site/r.jpg"), 1},
      {site.Url("/site/sub/c.jpg"), 2},
      {site.Url("/site/sub/deeper/page3.html"), 2},
      {site.Url("/site/e.jpg"), 2},
      {site.Url("/site/sub/deeper/d.jpg"), 3},
  };
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(saved.Links.Count(), 11);
  // The start page is not counted, but the missing one is: page1, missing, moved and page3 make 4.
  EXPECT_EQ(saved.CurrPages, 4);
  EXPECT_EQ(saved.CurrImages, 6);
  for (const char* path :
       {"/site/sub/deeper/page4.html", "/other/out.html", "/site/elsewhere.html"}) {
    EXPECT_EQ(site.Requests(path), 0) << path;
  }
  EXPECT_EQ(site.Requests("/site/a.jpg"), 1);
  EXPECT_TRUE(program.Errors.empty());

  // The thumbnail page of the project lists every picture.
  TIndexPageOptions options;
  options.IndexFile = program.Folder / "PicIdx.htm";
  options.ImgExt = DefaultImgExt;
  MakeIndexPage(folder, 64, options);
  const std::string index = ReadBytes(options.IndexFile);
  for (const auto& [name, bytes] : pictures) EXPECT_NE(index.find(name), std::string::npos) << name;

  // At close the project is retired and its jobs' files go.
  program.Crawl.CompleteJobs();
  EXPECT_FALSE(fs::exists(folder + "Project.dat"));
  EXPECT_TRUE(fs::is_empty(nm.Dir() + "/Data/Jobs"));
}

// A tree of pages: 4 pages under the start page, 3 under each of them; every
// page shows 3 pictures of its own and one that all pages share.
void TreeSite(CrawlSite& site) {
  // Registers three pictures for a page and returns the HTML showing them. Each is both linked and
  // shown, so its address occurs twice on the page.
  auto pictures = [&site](const std::string& name) {
    std::string html = R"(<img src="/t/shared.jpg">)";
    for (int k = 1; k <= 3; ++k) {
      const std::string file = name + "-" + std::to_string(k) + ".jpg";
      html += R"(<a href="/t/pics/)" + file + R"("><img src="/t/pics/)" + file + R"("></a>)";
      site.Picture("/t/pics/" + file, Bytes(3000 + 10 * k, static_cast<char>(name.size() + k)));
    }
    return html;
  };
  site.Picture("/t/shared.jpg", Bytes(2000, 's'));
  std::string index = pictures("index");
  for (int i = 1; i <= 4; ++i) {
    const std::string page = "p" + std::to_string(i);
    index += "<a href=\"/t/" + page + ".html\">" + page + "</a>";
    std::string html = pictures(page);
    for (int j = 1; j <= 3; ++j) {
      const std::string sub = page + "q" + std::to_string(j);
      html += "<a href=\"/t/" + page + "/" + sub + ".html\">" + sub + "</a>";
      // These pages are at level 2, the limit the test sets, so deeper.html at level 3 must stay
      // out of the results.
      site.Page("/t/" + page + "/" + sub + ".html",
                pictures(sub) + "<a href=\"/t/deeper.html\">deeper</a>");
    }
    site.Page("/t/" + page + ".html", html);
  }
  site.Page("/t/index.html", index);
}

pid_t SpawnDriver(const std::vector<std::string>& args, const std::string& output) {
  std::vector<std::string> all = {CRAWL_DRIVER};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into the strings of all, which must not grow from here until the spawn.
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Appending keeps the messages of all rounds in one file. The child performs the actions in this
  // order, so standard error follows standard output into the file.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the driver's end: its exit status, 128 + its signal, -1 at the deadline.
int WaitDriver(pid_t pid, std::chrono::seconds deadline) {
  int status = 0;
  if (!Morvane::WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, deadline)) {
    // Past the deadline the child is killed and then reaped, so that it does not outlive the test.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  // A driver ended by SIGKILL, signal 9, gives 137, apart from the driver's own statuses 0 to 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Outcome {
  std::map<std::string, std::string> Pictures;
  std::map<std::string, int> Levels;
  int CurrPages = -1;
  int CurrImages = -1;
};

// The folder must end in a slash, since file names are appended directly.
Outcome OutcomeOf(const std::string& folder) {
  Outcome outcome;
  outcome.Pictures = PicturesIn(folder);
  const auto proj = LoadProject(folder + "Project.dat");
  for (const TLink& link : proj->Links) outcome.Levels[link.Url] = link.Level;
  outcome.CurrPages = proj->CurrPages;
  outcome.CurrImages = proj->CurrImages;
  return outcome;
}

TEST(CrawlEndToEnd, KilledAtAnyMomentTheCrawlEndsAsAnUninterruptedOne) {
  Morvane nm;
  CrawlSite site;
  TreeSite(site);
  site.Start();
  nm.Start({"--rescan-seconds", "1"});
  const std::string tick = "20";

  // Uninterrupted.
  TempDir reference;
  // The limits of 99 pages and 300 pictures exceed what the tree holds, so only the level limit
  // cuts the crawl and the result does not depend on the order of arrival.
  ASSERT_EQ(WaitDriver(SpawnDriver({reference.Path(), "--tick-ms", tick, "--no-close", "--new",
                                    "Tree", site.Url("/t/index.html"), "2", "99", "300"},
                                   reference / "output.txt"),
                       180s),
            0)
      << ReadBytes(reference / "output.txt");
  const Outcome expected = OutcomeOf(reference / "Projects/Tree/");
  // 1 + 4 + 12 = 17 pages with 3 pictures each give 51, plus the shared one. The page count below
  // is 16, as it omits the start page.
  ASSERT_EQ(expected.Pictures.size(), 52u);
  ASSERT_EQ(expected.CurrPages, 16);

  // Killed again and again: right after a submission, and at random moments.
  TempDir killed;
  {
    // Created here rather than with --new, so each round can start the driver on the existing
    // project; the block ends this program before the first driver runs.
    TNMJobQueue jobs;
    CrawlProgram program(killed.Path(), jobs);
    TNewProjectFields fields;
    fields.Name = "Tree";
    fields.Url = site.Url("/t/index.html");
    fields.MaxLevels = 2;
    fields.MaxPages = 99;
    fields.MaxImages = 300;
    CreateProject(program.Projects, program.Settings, fields, jobs);
  }
  const std::string projectFile = killed / "Projects/Tree/Project.dat";
  const std::string output = killed / "output.txt";
  const std::vector<std::string> args = {killed.Path(), "--tick-ms", tick, "--no-close"};
  const unsigned seed = std::random_device()();
  // A failure reports the seed, with which the same delays can be drawn again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int round = 0; round < 16; ++round) {
    std::vector<std::string> roundArgs = args;
    const pid_t driver = [&] {
      if (round % 2 == 0) {
        roundArgs.push_back("--die-after-submits");
        // Even rounds die after 1, 4, 7 and so on up to 22 submissions; round 6 gives 1 + 3 * 3 =
        // 10. The driver counts anew in each run.
        roundArgs.push_back(std::to_string(1 + round / 2 * 3));
      }
      return SpawnDriver(roundArgs, output);
    }();
    // Must be checked before the kill below: a pid of -1 would signal every process the user may
    // signal.
    ASSERT_GT(driver, 0);
    if (round % 2 == 1) {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 600)(random)));
      // If the driver has already ended, its pid stays reserved until WaitDriver reaps it, so no
      // other process is hit.
      kill(driver, SIGKILL);
    }
    const int status = WaitDriver(driver, 180s);
    // Status 0 is accepted because a round may settle before its kill comes.
    EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status << ReadBytes(output);
    // Whatever the moment of the kill, Project.dat must still load.
    EXPECT_NO_THROW(LoadProject(projectFile)) << "round " << round;
  }
  // A last run without a kill finishes whatever the rounds left over.
  ASSERT_EQ(WaitDriver(SpawnDriver(args, output), 180s), 0) << ReadBytes(output);

  const Outcome outcome = OutcomeOf(killed / "Projects/Tree/");
  EXPECT_EQ(outcome.Pictures, expected.Pictures);
  EXPECT_EQ(outcome.Levels, expected.Levels);
  EXPECT_EQ(outcome.CurrPages, expected.CurrPages);
  EXPECT_EQ(outcome.CurrImages, expected.CurrImages);
  // The file holds every round's output, so an error shown after any restart fails the test, even
  // if the final result is right.
  EXPECT_EQ(ReadBytes(output).find("error:"), std::string::npos) << ReadBytes(output);
}

}  // namespace
}  // namespace pictaro::test

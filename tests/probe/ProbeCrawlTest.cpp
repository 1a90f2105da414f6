// pictaro-probe crawl PAGE --start URL [...]: the outcome of every link of a
// page, as a tick of the crawl decides it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/probe/ProbeRun.h"

namespace pictaro {
namespace {

using test::Probe;
using test::ProbeRun;
using test::TempDir;

std::string Fixture(const std::string& name) {
  // An unset variable gives a null pointer, which must not reach the std::string constructor; the
  // path then starts at /crawl/ and the probe reports the file it cannot open.
  const char* root = std::getenv("PICTARO_TEST_DATA");
  return std::string(root ? root : "") + "/crawl/" + name;
}

TEST(ProbeCrawl, TheGalleryStartPage) {
  TempDir dir;
  const ProbeRun run = Probe(
      dir, "crawl " + Fixture("gallery-index.html") + " --start http://host/gallery/index.html");
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The complete output is compared, so the order of the links counts too. A picture on another
  // host is accepted while a page there is refused as "host", and show.cgi?id=3 is to be saved as
  // show.cgi, without its query.
  EXPECT_EQ(
      run.Out,
      R"([{"url":"ftp://host/gallery/pic.jpg","tag":"By ftp","outcome":"invalid-or-not-http"},)"
      R"({"url":"http://host/gallery/2000/","tag":"The year 2000","outcome":"page"},)"
      R"({"url":"http://host/gallery/a.jpg","tag":"A picture","outcome":"picture","file":"a.jpg"},)"
      R"({"url":"http://host/gallery/more.html","tag":"More pictures","outcome":"page"},)"
      R"({"url":"http://host/gallery/setup.zip","tag":"The program","outcome":"not-picture-or-page"},)"
      R"({"url":"http://host/gallery/show.cgi?id=3","tag":"<IMG>","outcome":"picture","file":"show.cgi"},)"
      R"({"url":"http://host/other/p.html","tag":"Another folder","outcome":"scope"},)"
      R"({"url":"http://otherhost/gallery/p.html","tag":"Another host","outcome":"host"},)"
      R"({"url":"http://otherhost/img/b.gif","tag":"<IMG>","outcome":"picture","file":"b.gif"}])"
      "\n");
  // In the scanner's order, as the links command lists them.
  const ProbeRun links = Probe(dir, "links " + Fixture("gallery-index.html") +
                                        " --base http://host/gallery/index.html --tags 132745");
  // With the outcome and file members cut out, each object is left with its url and tag, which is
  // the form the links command prints.
  std::string bare = run.Out;
  for (const char* extra :
       {R"(,"outcome":"invalid-or-not-http")", R"(,"outcome":"page")", R"(,"outcome":"scope")",
        R"(,"outcome":"picture","file":"a.jpg")", R"(,"outcome":"not-picture-or-page")",
        R"(,"outcome":"picture","file":"show.cgi")", R"(,"outcome":"host")",
        R"(,"outcome":"picture","file":"b.gif")"}) {
    // An outcome can occur more than once, as "page" does here, so the search goes on until none
    // is left. Each pass shortens the text, so the loop ends.
    for (size_t at; (at = bare.find(extra)) != std::string::npos;)
      bare.erase(at, std::strlen(extra));
  }
  EXPECT_EQ(bare, links.Out);
}

TEST(ProbeCrawl, LimitsListsAndQueuedAddresses) {
  TempDir dir;
  const std::string page = dir / "page.htm";
  // The page has pictures, pages, a name without an extension and a picture name with encoded
  // slashes. That last one must not become a file name with a path in it: the first row expects
  // <JobId>.gif instead.
  test::WriteBytes(page,
                   R"(<img src="a.jpg"><img src="b.jpg"><a href="p.html">p</a>)"
                   R"(<a href="q.html">q</a><a href="readme">r</a><img src="..%2F..%2Fx.gif">)");
  const std::string start = " --start http://h/d/index.html";
  // Each row runs the same page with other options. With --pages 4 and --max-pages 5, p.html is
  // the fifth page and q.html is over the limit. A queued A.jpg does not hold back a.jpg, so case
  // counts in the path. The empty item after the comma in "jpg," makes readme, which has no
  // extension, a picture. Links are resolved against --parent when it is given, but the scope
  // still comes from --start: p.html under /d/ is outside a start at /e/.
  const struct {
    std::string args;
    std::vector<std::string> objects;  // found in the output
  } cases[] = {
      {start,
       {R"({"url":"http://h/d/a.jpg","tag":"<IMG>","outcome":"picture","file":"a.jpg"})",
        R"({"url":"http://h/d/p.html","tag":"p","outcome":"page"})",
        R"({"url":"http://h/d/readme","tag":"r","outcome":"not-picture-or-page"})",
        R"("outcome":"picture","file":"<JobId>.gif"})"}},
      {start + " --max-images 3 --images 1",
       {R"({"url":"http://h/d/a.jpg","tag":"<IMG>","outcome":"picture","file":"a.jpg"})",
        R"({"url":"http://h/d/b.jpg","tag":"<IMG>","outcome":"picture-limit"})"}},
      {start + " --queued http://h/d/p.html --queued http://h/d/A.jpg",
       {R"({"url":"http://h/d/p.html","tag":"p","outcome":"queued"})",
        R"({"url":"http://h/d/q.html","tag":"q","outcome":"page"})",
        R"({"url":"http://h/d/a.jpg","tag":"<IMG>","outcome":"picture","file":"a.jpg"})"}},
      {start + " --max-pages 5 --pages 4",
       {R"({"url":"http://h/d/p.html","tag":"p","outcome":"page"})",
        R"({"url":"http://h/d/q.html","tag":"q","outcome":"page-limit"})"}},
      {start + " --level 2", {R"({"url":"http://h/d/p.html","tag":"p","outcome":"level-limit"})"}},
      {start + " --level 2 --max-levels 3",
       {R"({"url":"http://h/d/p.html","tag":"p","outcome":"page"})"}},
      {start + " --img-ext jpg,",
       {R"({"url":"http://h/d/readme","tag":"r","outcome":"picture","file":"readme"})"}},
      {start + " --page-ext txt",
       {R"({"url":"http://h/d/p.html","tag":"p","outcome":"not-picture-or-page"})"}},
      {start + " --parent http://h/d/sub/x.html",
       {R"({"url":"http://h/d/sub/p.html","tag":"p","outcome":"page"})"}},
      {" --start http://h/e/ --parent http://h/d/index.html",
       {R"({"url":"http://h/d/p.html","tag":"p","outcome":"scope"})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ProbeRun run = Probe(dir, "crawl " + page + c.args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The objects are looked for anywhere in the output, so a row says nothing about their order
    // or about the links it does not name. The closing brace in an expected object makes sure that
    // no further member follows, such as a file.
    for (const std::string& object : c.objects) EXPECT_NE(run.Out.find(object), std::string::npos);
  }
}

TEST(ProbeModernWeb, ShowsWhatTheOptionChanges) {
  TempDir dir;
  const std::string page = dir / "page.htm";
  // Both things the option changes are on the page: an https address and a srcset candidate.
  test::WriteBytes(page,
                   R"(<img src="a.jpg" srcset="a2.jpg 2x"><a href="https://h/d/s.html">s</a>)");
  const std::string crawl = "crawl " + page + " --start https://h/d/index.html";
  // Without the option the https links are listed but refused, and a2.jpg from the srcset is not
  // listed at all.
  EXPECT_EQ(Probe(dir, crawl).Out,
            R"([{"url":"https://h/d/a.jpg","tag":"<IMG>","outcome":"invalid-or-not-http"},)"
            R"({"url":"https://h/d/s.html","tag":"s","outcome":"invalid-or-not-http"}])"
            "\n");
  // The flag may stand anywhere after PAGE.
  for (const std::string& args :
       {crawl + " --modern-web",
        "crawl " + page + " --modern-web --start https://h/d/index.html"}) {
    const ProbeRun run = Probe(dir, args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out,
              R"([{"url":"https://h/d/a.jpg","tag":"<IMG>","outcome":"picture","file":"a.jpg"},)"
              R"({"url":"https://h/d/a2.jpg","tag":"<IMG>","outcome":"picture","file":"a2.jpg"},)"
              R"({"url":"https://h/d/s.html","tag":"s","outcome":"page"}])"
              "\n");
  }
  // The links command takes the option as well. With --relative the picture addresses stay as the
  // page has them, while the link that is already absolute keeps its full form.
  EXPECT_EQ(Probe(dir, "links " + page + " --modern-web --relative").Out,
            R"([{"url":"a.jpg","tag":"<IMG>"},{"url":"a2.jpg","tag":"<IMG>"},)"
            R"({"url":"https://h/d/s.html","tag":"s"}])"
            "\n");
  const ProbeRun url = Probe(dir, "url HTTPS://H:8443/x?q --modern-web");
  EXPECT_NE(url.Out.find(R"("Scheme":4,)"), std::string::npos) << url.Out;
  EXPECT_NE(url.Out.find(R"("IsValid":true,"SHPD":"https://h:8443/")"), std::string::npos)
      << url.Out;
  // The same scheme gives 0 when the option is absent.
  EXPECT_NE(Probe(dir, "url https://h/").Out.find(R"("Scheme":0,)"), std::string::npos);
  // A shortened option name is refused with status 2, as other wrong arguments are.
  EXPECT_EQ(Probe(dir, "url https://h/ --modern").Status, 2);
}

TEST(ProbeCrawl, Errors) {
  TempDir dir;
  const std::string page = dir / "page.htm";
  // The page exists, so the failures in the loop come from the arguments and not from a file that
  // cannot be opened.
  test::WriteBytes(page, "");
  // In turn: no page, no --start, --start without its address, a level that is not a number, and
  // an unknown option.
  for (const std::string& args :
       {std::string("crawl"), "crawl " + page, "crawl " + page + " --start",
        "crawl " + page + " --start http://h/ --level x",
        "crawl " + page + " --start http://h/ --depth 2"}) {
    SCOPED_TRACE(args);
    const ProbeRun run = Probe(dir, args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test and the rest of the usage text may change freely.
    EXPECT_EQ(run.Err.rfind("usage: pictaro-probe crawl PAGE --start URL", 0), 0u);
  }
  // Here the command line is right and the file is missing, which gives status 1 instead of 2.
  const ProbeRun missing = Probe(dir, "crawl " + (dir / "none.htm") + " --start http://h/");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err.rfind("Cannot open file", 0), 0u) << missing.Err;
  // A page without links is no error and still prints a valid, empty array.
  const ProbeRun empty = Probe(dir, "crawl " + page + " --start http://h/");
  EXPECT_EQ(empty.Out, "[]\n");
}

}  // namespace
}  // namespace pictaro

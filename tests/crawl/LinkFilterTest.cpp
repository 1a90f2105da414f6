// Which links of a page become jobs: the gallery example, the limits, the scope
// and the extension lists, and the local file a picture's job gets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "crawl/LinkFilter.h"
#include "projects/ProjectFolder.h"

namespace pictaro {
namespace {

using Outcomes = std::map<std::string, TLinkOutcome>;
constexpr auto Picture = TLinkOutcome::loPicture;
constexpr auto Page = TLinkOutcome::loPage;

// What the filter made of one page. The maps are keyed by the address the parser gives, so an
// address that is named twice keeps its last outcome, while order holds it twice.
struct PageRun {
  Outcomes outcomes;
  std::map<std::string, std::string> files;  // picture address -> its file name
  std::vector<std::string> order;            // the addresses in the order filtered
  int currPages = 0;
  int currImages = 0;
};

// The project and page that RunPage builds. The defaults describe a start page at level 0 with
// nothing counted yet, so a case names only what it changes.
struct Setting {
  std::string start = "http://host/gallery/index.html";
  std::string parent;  // the start page when empty
  int parentLevel = 0;
  int maxLevels = 2, maxPages = 20, maxImages = 60;
  int currPages = 0, currImages = 0;
  std::string imgExt = DefaultImgExt;
  std::string pageExt = DefaultPageExt;
  std::vector<std::string> queued;
  bool modernWeb = false;  // https links and responsive pictures followed
};

// The default setting changed by change.
template <typename Change>
Setting With(Change change) {
  // Working on a copy and returning it lets a row of a case table build its setting in a single
  // expression.
  Setting setting;
  change(setting);
  return setting;
}

// Filters the links of one page the way a crawl would meet them: it builds the project, lets load
// fill the parser, then passes the links in turn to one TPageFilter. The project is local, so no
// run affects another.
PageRun RunPage(const Setting& setting, const std::function<void(THtmlParser&)>& load) {
  TProj proj;
  // The start page is the project's first link, so a link back to it comes out as loQueued without
  // being listed in queued.
  proj.Links.AddUrl(setting.start);
  for (const std::string& url : setting.queued) proj.Links.AddUrl(url);
  proj.MaxLevels = setting.maxLevels;
  proj.MaxPages = setting.maxPages;
  proj.MaxImages = setting.maxImages;
  proj.CurrPages = setting.currPages;
  proj.CurrImages = setting.currImages;
  THtmlParser parser;
  // The parser gets the address of the page being read, against which relative links come out
  // absolute, while the filter below gets the start page, which sets the scope. The two differ
  // only when parent is given.
  SetUpCrawlParser(parser, setting.parent.empty() ? setting.start : setting.parent,
                   setting.modernWeb);
  load(parser);
  TUrl url;
  TPageFilter filter(proj, setting.start, setting.parentLevel, setting.imgExt, setting.pageExt, url,
                     setting.modernWeb);
  PageRun run;
  for (int i = 0; i < parser.LinkCount(); ++i) {
    // One filter serves the whole page and the order matters, because each accepted link uses up
    // allowance that later links then lack.
    const TLinkVerdict verdict = filter.Filter(parser.LinkUrl(i), parser.LinkTag(i));
    run.outcomes[parser.LinkUrl(i)] = verdict.Outcome;
    run.order.push_back(parser.LinkUrl(i));
    if (verdict.Outcome == Picture) {
      // The second argument is a fixed job identifier, which becomes the file's name when the
      // link's own name cannot be used.
      run.files[parser.LinkUrl(i)] = PictureFileName(verdict.FileName, "10000005");
    }
  }
  // The running counts live in the filter and start from the project's; the project's own are not
  // read back here.
  run.currPages = filter.CurrPages();
  run.currImages = filter.CurrImages();
  // The filter only judges links. The project must still hold just the start page and the queued
  // addresses afterwards.
  EXPECT_EQ(proj.Links.Count(), 1 + static_cast<int>(setting.queued.size())) << "project changed";
  return run;
}

PageRun RunHtml(const Setting& setting, const std::string& html) {
  return RunPage(setting, [&](THtmlParser& parser) { parser.SetHtml(html); });
}

std::string Fixture(const std::string& name) {
  // Making a string from a null pointer is undefined, so an unset variable becomes an empty root,
  // and the path then starts at /crawl/.
  const char* root = std::getenv("PICTARO_TEST_DATA");
  return std::string(root ? root : "") + "/crawl/" + name;
}

// Pictures are taken from another host, pages are not. The address with a query counts as a
// picture, and its file name, show.cgi, leaves the query out.
TEST(LinkFilter, GalleryStartPage) {
  const PageRun run =
      RunPage({}, [](THtmlParser& parser) { parser.LoadFromFile(Fixture("gallery-index.html")); });
  const Outcomes expected = {
      {"http://host/gallery/a.jpg", Picture},
      {"http://otherhost/img/b.gif", Picture},
      {"http://host/gallery/show.cgi?id=3", Picture},
      {"http://host/gallery/2000/", Page},
      {"http://host/gallery/more.html", Page},
      {"http://host/other/p.html", TLinkOutcome::loScope},
      {"http://otherhost/gallery/p.html", TLinkOutcome::loHost},
      {"http://host/gallery/setup.zip", TLinkOutcome::loNotPictureOrPage},
      {"ftp://host/gallery/pic.jpg", TLinkOutcome::loInvalidOrNotHttp},
  };
  EXPECT_EQ(run.outcomes, expected);
  const std::map<std::string, std::string> files = {
      {"http://host/gallery/a.jpg", "a.jpg"},
      {"http://otherhost/img/b.gif", "b.gif"},
      {"http://host/gallery/show.cgi?id=3", "show.cgi"},
  };
  EXPECT_EQ(run.files, files);
  EXPECT_EQ(run.currImages, 3);
  EXPECT_EQ(run.currPages, 2);
}

// Each row compares the whole outcome map, so a link that is missing or unexpected fails it as
// much as a wrong verdict does. Where an allowance is tested, the order of the links in the html
// decides which of them get it.
TEST(LinkFilter, LimitsScopeAndLists) {
  const struct {
    const char* name;
    Setting setting;
    std::string html;
    Outcomes expected;
  } cases[] = {
      {"no levels: the start page's pictures, none of its pages",
       With([](Setting& s) { s.maxLevels = 0; }),
       R"(<a href="a.jpg">a</a><a href="b.html">b</a>)",
       {{"http://host/gallery/a.jpg", Picture},
        {"http://host/gallery/b.html", TLinkOutcome::loLevelLimit}}},
      {"a page at the deepest level yields pictures only",
       With([](Setting& s) {
         // The page is at level 2 and maxLevels is 2, so its links would be at level 3 and b.html
         // is refused. Pictures are not held to the level. The start page stays in /gallery/, so
         // the addresses under x/ are in scope.
         s.parent = "http://host/gallery/x/deep.html";
         s.parentLevel = 2;
       }),
       R"(<img src="a.gif"><a href="b.html">b</a>)",
       {{"http://host/gallery/x/a.gif", Picture},
        {"http://host/gallery/x/b.html", TLinkOutcome::loLevelLimit}}},
      {"the picture allowance runs out mid-page; pages go on",
       With([](Setting& s) {
         // With 1 of 3 pictures used, two remain: p1 and p2 take them and p3 is refused. Pages
         // have an allowance of their own, so q.html is still accepted.
         s.maxImages = 3;
         s.currImages = 1;
       }),
       R"(<img src="p1.jpg"><img src="p2.jpg"><img src="p3.jpg"><a href="q.html">q</a>)",
       {{"http://host/gallery/p1.jpg", Picture},
        {"http://host/gallery/p2.jpg", Picture},
        {"http://host/gallery/p3.jpg", TLinkOutcome::loPictureLimit},
        {"http://host/gallery/q.html", Page}}},
      {"the page allowance",
       With([](Setting& s) { s.maxPages = 1; }),
       R"(<a href="p1.html">1</a><a href="p2.html">2</a><img src="i.png">)",
       {{"http://host/gallery/p1.html", Page},
        {"http://host/gallery/p2.html", TLinkOutcome::loPageLimit},
        {"http://host/gallery/i.png", Picture}}},
      {"an address already queued, exactly as written",
       With([](Setting& s) {
         // Only b.html in lower case is queued, so B.html is a new address and becomes a page. The
         // index.html of this row is queued because RunPage adds the start page itself.
         s.queued = {"http://host/gallery/a.jpg", "http://host/gallery/b.html"};
       }),
       R"(<a href="a.jpg">a</a><a href="B.html">b</a><a href="index.html">start</a>)",
       {{"http://host/gallery/a.jpg", TLinkOutcome::loQueued},
        {"http://host/gallery/B.html", Page},
        {"http://host/gallery/index.html", TLinkOutcome::loQueued}}},
      {"a picture file behind an anchor is a picture, an IMG of no file name too",
       {},
       R"(<a href="a.JPEG">a</a><img src="./">)",
       {{"http://host/gallery/a.JPEG", Picture}, {"http://host/gallery/", Picture}}},
      {"a start page without directory: its whole host and port are in scope",
       With([](Setting& s) { s.start = "http://host/"; }),
       R"(<a href="/deep/er/p.html">p</a><a href="http://HOST/q.htm">q</a>)"
       R"(<a href="http://host:81/r.html">r</a>)",
       {{"http://host/deep/er/p.html", Page},
        {"http://HOST/q.htm", Page},
        {"http://host:81/r.html", TLinkOutcome::loScope}}},
      {"a host named like a folder of the start page is another host",
       With([](Setting& s) { s.start = "http://host/gallery/"; }),
       R"(<a href="http://gallery/p.html">p</a><a href="http://ost/q.html">q</a>)"
       R"(<a href="http://host/gallery/r.html">r</a>)",
       {{"http://gallery/p.html", TLinkOutcome::loHost},
        {"http://ost/q.html", TLinkOutcome::loHost},
        {"http://host/gallery/r.html", Page}}},
      {"an empty item in the picture list takes every name without extension",
       With([](Setting& s) { s.imgExt = "JPG,,GIF"; }),
       R"(<a href="readme">r</a><a href="sub/">s</a>)",
       {{"http://host/gallery/readme", Picture}, {"http://host/gallery/sub/", Picture}}},
      {"an empty item in the page list: names without extension are pages",
       With([](Setting& s) { s.pageExt = "HTM,"; }),
       R"(<a href="readme">r</a><a href="notes.txt">n</a>)",
       {{"http://host/gallery/readme", Page},
        {"http://host/gallery/notes.txt", TLinkOutcome::loNotPictureOrPage}}},
      {"an address too long for a job file is not counted",
       With([](Setting& s) { s.maxImages = 1; }),
       "<img src=\"" + std::string(1100, 'a') + ".jpg\"><img src=\"short.jpg\">",
       {{"http://host/gallery/" + std::string(1100, 'a') + ".jpg", TLinkOutcome::loTooLong},
        {"http://host/gallery/short.jpg", Picture}}},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share the one check below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunHtml(c.setting, c.html).outcomes, c.expected);
  }
}

TEST(LinkFilter, HttpsAndResponsivePictures) {
  // The links mix both schemes, a foreign host, an upper-case host with its port spelled out, and
  // pictures named by src, srcset, data-src and a source tag. The same html serves all three runs
  // below, so only the setting changes the outcomes.
  const std::string html =
      R"(<a href="https://host/gallery/s.html">s</a><a href="http://host/gallery/p.html">p</a>)"
      R"(<a href="https://other/gallery/o.html">o</a><a href="HTTPS://HOST:443/gallery/u/">u</a>)"
      R"(<img src="https://cdn/a.jpg" srcset="https://cdn/a2.jpg 2x, b.png 3x">)"
      R"(<img data-src="http://plain/c.gif"><picture><source srcset="/gallery/d.webp"></picture>)";
  // Gives a setting with the modern links switched on and the given start page. The inner function
  // may capture by reference because With calls it before returning.
  const auto modern = [](std::string start) {
    return With([&](Setting& s) {
      s.start = start;
      s.modernWeb = true;
    });
  };
  // From an https start page: pages over https in its scope, pictures over
  // either scheme from any host, whatever tag names them.
  EXPECT_EQ(RunHtml(modern("https://host/gallery/index.html"), html).outcomes,
            (Outcomes{{"https://host/gallery/s.html", Page},
                      {"http://host/gallery/p.html", TLinkOutcome::loScope},
                      {"https://other/gallery/o.html", TLinkOutcome::loHost},
                      {"HTTPS://HOST:443/gallery/u/", Page},
                      {"https://cdn/a.jpg", Picture},
                      {"https://cdn/a2.jpg", Picture},
                      {"https://host/gallery/b.png", Picture},
                      {"http://plain/c.gif", Picture},
                      {"https://host/gallery/d.webp", Picture}}));
  // From an http start page the https pages are out of its scope.
  const Outcomes fromHttp = RunHtml(modern("http://host/gallery/index.html"), html).outcomes;
  // The host is the same, but the scheme is part of the scope, so the outcome is loScope and not
  // loHost.
  EXPECT_EQ(fromHttp.at("https://host/gallery/s.html"), TLinkOutcome::loScope);
  EXPECT_EQ(fromHttp.at("http://host/gallery/p.html"), Page);
  // This relative srcset address takes the scheme of the page, so it is http here and https in the
  // run above.
  EXPECT_EQ(fromHttp.at("http://host/gallery/b.png"), Picture);
  // Off: no https address is valid, and srcset and data-src name nothing.
  EXPECT_EQ(RunHtml({}, html).outcomes,
            (Outcomes{{"https://host/gallery/s.html", TLinkOutcome::loInvalidOrNotHttp},
                      {"http://host/gallery/p.html", Page},
                      {"https://other/gallery/o.html", TLinkOutcome::loInvalidOrNotHttp},
                      {"HTTPS://HOST:443/gallery/u/", TLinkOutcome::loInvalidOrNotHttp},
                      {"https://cdn/a.jpg", TLinkOutcome::loInvalidOrNotHttp}}));
}

// A usable name is kept as it is. Otherwise the job identifier replaces it, followed by the old
// extension if that is usable: a/../../b.jpg becomes 10000005.jpg, while ../x.ph p loses its
// extension because of the space. An extension of ten characters is kept, one of eleven is
// dropped. Project.dat is replaced in any letter case, since pictures are saved in the folder that
// holds the project's own file of that name.
TEST(LinkFilter, PictureFileNames) {
  // This name is 240 bytes long, the longest that is kept here; with one more n in front it is
  // replaced.
  const std::string longName = std::string(236, 'n') + ".jpg";
  const std::pair<std::string, std::string> cases[] = {
      {"a.jpg", "a.jpg"},
      {"\xC3\xA9t\xC3\xA9 1.jpg", "\xC3\xA9t\xC3\xA9 1.jpg"},
      {longName, longName},
      {"n" + longName, "10000005.jpg"},
      {"", "10000005"},
      {".", "10000005"},
      {"..", "10000005"},
      {"a/../../b.jpg", "10000005.jpg"},
      {"a\\b.gif", "10000005.gif"},
      {"x\x01y.png", "10000005.png"},
      {"x\x7Fy.png", "10000005.png"},
      {".hidden.png", "10000005.png"},
      {"Project.dat", "10000005.dat"},
      {"PROJECT.DAT", "10000005.DAT"},
      {"../x.ph p", "10000005"},
      {"../x.abcdefghijk", "10000005"},
      {"../x.abcdefghij", "10000005.abcdefghij"},
      {"x/.j/pg", "10000005"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(PictureFileName(name, "10000005"), expected) << name;
  }
}

// The texts are written out by hand, so a change to a name that OutcomeName gives must be made
// here too.
TEST(LinkFilter, OutcomeNames) {
  const std::pair<TLinkOutcome, const char*> cases[] = {
      {TLinkOutcome::loPicture, "picture"},
      {TLinkOutcome::loPage, "page"},
      {TLinkOutcome::loInvalidOrNotHttp, "invalid-or-not-http"},
      {TLinkOutcome::loNotPictureOrPage, "not-picture-or-page"},
      {TLinkOutcome::loPictureLimit, "picture-limit"},
      {TLinkOutcome::loLevelLimit, "level-limit"},
      {TLinkOutcome::loPageLimit, "page-limit"},
      {TLinkOutcome::loHost, "host"},
      {TLinkOutcome::loScope, "scope"},
      {TLinkOutcome::loQueued, "queued"},
      {TLinkOutcome::loTooLong, "too-long"},
  };
  for (const auto& [outcome, name] : cases) EXPECT_EQ(OutcomeName(outcome), name);
}

TEST(LinkFilter, WhatFitsAJobFile) {
  // The part before the repeated letters is 12 characters long, so the addresses are 1023 and 1024
  // characters in total: the first just fits and the second does not.
  EXPECT_TRUE(FitsJobFile("http://host/" + std::string(1023 - 12, 'a')));
  EXPECT_FALSE(FitsJobFile("http://host/" + std::string(1024 - 12, 'a')));
  EXPECT_FALSE(FitsJobFile("http://host/a\nb.jpg"));
  // The explicit length of 19 keeps the zero byte and what follows it. Without it the string would
  // end after the a and be a plain short address.
  EXPECT_FALSE(FitsJobFile(std::string("http://host/a\0b.jpg", 19)));
}

}  // namespace
}  // namespace pictaro

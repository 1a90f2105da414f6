// https in the URL model and the pictures of responsive pages: what the
// program sees when it follows https links and responsive pictures, and that
// with the option off it sees exactly what it always did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "html/AbsUrl.h"
#include "html/HtmlPars.h"
#include "html/SrcSet.h"
#include "html/Url.h"
#include "tests/FileBytes.h"
#include "tests/html/ReadLinks.h"

namespace pictaro {
namespace {

using enum TUrlScheme;

struct HttpsCase {
  const char* Input;
  TUrlScheme Scheme;
  const char* Host;
  int Port;
  const char* Dir;
  const char* FileName;
  const char* Query;
  const char* Shpd;  // Compose("SHPD", true)
  const char* All;   // Compose("SUWHPDFQ", false)
};

const HttpsCase HttpsCases[] = {
    // input, scheme, host, port, dir, file, query, SHPD, all parts
    {"https://Example.COM/a/b.jpg", usHttps, "example.com", 443, "a/", "b.jpg", "",
     "https://example.com:443/a/", "https://example.com:443/a/b.jpg"},
    {"HTTPS://h", usHttps, "h", 443, "", "", "", "https://h:443/", "https://h:443/"},
    {"hTtPs://h/", usHttps, "h", 443, "", "", "", "https://h:443/", "https://h:443/"},
    {"  https://h:8443/x/  ", usHttps, "h", 8443, "x/", "", "", "https://h:8443/x/",
     "https://h:8443/x/"},
    {"https://h/p?q=1&r=2#frag", usHttps, "h", 443, "", "p", "q=1&r=2", "https://h:443/",
     "https://h:443/p?q=1&r=2"},
    // The fragment goes before the query is taken, as for http.
    {"https://h/p#f?x", usHttps, "h", 443, "", "p", "", "https://h:443/", "https://h:443/p"},
    {"https://u:pw@H/%7Eme/", usHttps, "h", 443, "~me/", "", "", "https://h:443/~me/",
     "https://u:pw@h:443/~me/"},
    {"https://h:x/", usHttps, "h", -1, "", "", "", "https://h/", "https://h/"},
    // Typed without a scheme, an address stays what it was.
    {"www.h.com/x", usHttp, "www.h.com", 80, "", "x", "", "http://www.h.com:80/",
     "http://www.h.com:80/x"},
    {"http://h/x", usHttp, "h", 80, "", "x", "", "http://h:80/", "http://h:80/x"},
};

void PrintTo(const HttpsCase& c, std::ostream* out) { *out << '"' << c.Input << '"'; }

class HttpsTest : public testing::TestWithParam<HttpsCase> {};

TEST_P(HttpsTest, ParsesAndComposesLikeHttpOnItsOwnPort) {
  const HttpsCase& c = GetParam();
  TUrl url;
  url.SetKnowsHttps(true);
  url.Parse(c.Input);
  EXPECT_EQ(url.Scheme(), c.Scheme);
  EXPECT_EQ(url.Host(), c.Host);
  EXPECT_EQ(url.Port(), c.Port);
  EXPECT_EQ(url.Dir(), c.Dir);
  EXPECT_EQ(url.FileName(), c.FileName);
  EXPECT_EQ(url.Query(), c.Query);
  EXPECT_TRUE(url.RootedDir());
  EXPECT_EQ(url.IsValid(), c.Port != -1);
  EXPECT_EQ(url.Compose("SHPD", true), c.Shpd);
  EXPECT_EQ(url.Compose("SUWHPDFQ", false), c.All);
}

INSTANTIATE_TEST_SUITE_P(Url, HttpsTest, testing::ValuesIn(HttpsCases));

TEST(HttpsTest, IsNoKnownSchemeUnlessAsked) {
  TUrl url;
  EXPECT_FALSE(url.KnowsHttps());
  url.Parse("https://h/x");
  EXPECT_EQ(url.Scheme(), usNone);
  EXPECT_FALSE(url.IsValid());
  EXPECT_EQ(url.Host(), "https");
  // The setting holds from the next Parse on, and a TUrl can drop it again.
  url.SetKnowsHttps(true);
  url.Parse("https://h/x");
  EXPECT_EQ(url.Scheme(), usHttps);
  url.SetKnowsHttps(false);
  url.Parse("https://h/x");
  EXPECT_EQ(url.Scheme(), usNone);
  // The ordinals of the older schemes stay.
  EXPECT_EQ(static_cast<int>(usHttp), 3);
  EXPECT_EQ(static_cast<int>(usHttps), 4);
}

TEST(HttpsTest, RelativeLinksResolveAgainstAnHttpsBase) {
  const std::string base = "https://a/b/c/d;p?q#f";
  EXPECT_EQ(AbsoluteUrl("g", base), "https://a/b/c/g");
  EXPECT_EQ(AbsoluteUrl("../g", base), "https://a/b/g");
  EXPECT_EQ(AbsoluteUrl("/g?y", base), "https://a/g?y");
  EXPECT_EQ(AbsoluteUrl("//other/x.jpg", base), "https://other/x.jpg");
  EXPECT_EQ(AbsoluteUrl("#s", base), "https://a/b/c/d;p?q");
  EXPECT_EQ(AbsoluteUrl("http://h/x", base), "http://h/x");
  EXPECT_EQ(AbsoluteUrl("https://h/x#f", "http://a/"), "https://h/x#f");
}

struct SrcSetCase {
  const char* List;
  std::vector<std::string> Urls;
};

const SrcSetCase SrcSetCases[] = {
    {"", {}},
    {"   ", {}},
    {", ,,", {}},
    {"a.jpg", {"a.jpg"}},
    {"a.jpg 1x, b.jpg 2x", {"a.jpg", "b.jpg"}},
    {"s.jpg 480w,m.jpg 800w,\n\tl.jpg 1200w", {"s.jpg", "m.jpg", "l.jpg"}},
    // A comma inside a run of non-white characters belongs to the URL ...
    {"a,b.jpg 1x, c.jpg 2x", {"a,b.jpg", "c.jpg"}},
    {"x.jpg?w=800,h=600 800w", {"x.jpg?w=800,h=600"}},
    {"data:image/gif;base64,R0lG,AAA= 1x", {"data:image/gif;base64,R0lG,AAA="}},
    // ... while commas that end it end the candidate.
    {"a.jpg,, b.jpg", {"a.jpg", "b.jpg"}},
    {"a.jpg, b.jpg,", {"a.jpg", "b.jpg"}},
    {"a.jpg,b.jpg", {"a.jpg,b.jpg"}},
    // Empty candidates and blanks around them yield nothing.
    {" , a.jpg  2x ,  , b.jpg , ", {"a.jpg", "b.jpg"}},
    // A descriptor runs to the next comma outside parentheses.
    {"a.jpg 1x (note, more), b.jpg 2x", {"a.jpg", "b.jpg"}},
    {"a.jpg 1x ((,)), b.jpg", {"a.jpg", "b.jpg"}},
    {"a.jpg 1x ), b.jpg", {"a.jpg", "b.jpg"}},
    {"a.jpg 1x (unclosed, b.jpg 2x", {"a.jpg"}},
    {"a.jpg 100w 2x junk, b.jpg", {"a.jpg", "b.jpg"}},
};

void PrintTo(const SrcSetCase& c, std::ostream* out) { *out << '"' << c.List << '"'; }

class SrcSetTest : public testing::TestWithParam<SrcSetCase> {};

TEST_P(SrcSetTest, GivesEveryCandidateUrlWithoutItsDescriptor) {
  std::vector<std::string> urls;
  ForEachSrcSetUrl(GetParam().List, [&](std::string_view url) { urls.emplace_back(url); });
  EXPECT_EQ(urls, GetParam().Urls) << GetParam().List;
}

INSTANTIATE_TEST_SUITE_P(SrcSet, SrcSetTest, testing::ValuesIn(SrcSetCases));

using test::AllTags;
using test::CrawlTags;
using test::Links;
using test::ReadLinks;

Links Scan(const std::string& html, bool responsive, std::uint32_t tags = CrawlTags) {
  THtmlParser parser;
  parser.SetBaseUrl("https://h/d/p.html");
  parser.SetParseTags(TParsableTagSet::FromNumber(tags));
  parser.SetResponsivePictures(responsive);
  parser.SetHtml(html);
  return ReadLinks(parser);
}

TEST(ResponsivePictures, AreImgLinksOfEveryCandidate) {
  const std::string page =
      "<picture><source srcset='w.webp 1x, w2.webp 2x' type=image/webp>"
      "<img src=f.jpg srcset='f.jpg 1x, f2.jpg 2x'></picture>"
      "<img src=blank.gif data-src=lazy.jpg data-srcset='l1.jpg 400w, //cdn/l2.jpg 800w'>"
      "<a href=next.html>Next</a>";
  EXPECT_EQ(Scan(page, true), (Links{{"https://cdn/l2.jpg", "<IMG>"},
                                     {"https://h/d/blank.gif", "<IMG>"},
                                     {"https://h/d/f.jpg", "<IMG>"},
                                     {"https://h/d/f2.jpg", "<IMG>"},
                                     {"https://h/d/l1.jpg", "<IMG>"},
                                     {"https://h/d/lazy.jpg", "<IMG>"},
                                     {"https://h/d/next.html", "Next"},
                                     {"https://h/d/w.webp", "<IMG>"},
                                     {"https://h/d/w2.webp", "<IMG>"}}));
  EXPECT_EQ(Scan(page, false), (Links{{"https://h/d/blank.gif", "<IMG>"},
                                      {"https://h/d/f.jpg", "<IMG>"},
                                      {"https://h/d/next.html", "Next"}}));
}

TEST(ResponsivePictures, FollowTheImgTagKindAndTheDocumentBase) {
  // Without IMG among the tags, none of them counts; SOURCE of a video or
  // audio element (src, not srcset) never does.
  EXPECT_EQ(Scan("<img srcset=a.jpg><source srcset=b.jpg>", true, CrawlTags & ~(1u << 3)), Links{});
  EXPECT_EQ(Scan("<video><source src=v.mp4></video>", true, AllTags), Links{});
  // A BASE changes them as it changes every other link; an anchor around the
  // picture keeps its own text.
  EXPECT_EQ(Scan("<base href='https://b/x/'><a href=p.html><img data-src=i.jpg>Pic</a>", true),
            (Links{{"https://b/x/i.jpg", "<IMG>"}, {"https://b/x/p.html", "Pic"}}));
  // An empty data-src or srcset names no picture (an empty src names the page).
  EXPECT_EQ(Scan("<img data-src='' srcset=' , '>", true), Links{});
  // The scan's window and the robots rule hold for them too.
  EXPECT_EQ(Scan("<meta name=robots content=noindex><img srcset=a.jpg>", true), Links{});
}

TEST(ResponsivePictures, ChangingTheSettingEmptiesTheResults) {
  THtmlParser parser;
  parser.SetHtml("<img srcset=a.jpg>");
  EXPECT_EQ(parser.LinkCount(), 0);
  parser.SetResponsivePictures(true);
  EXPECT_EQ(ReadLinks(parser), (Links{{"a.jpg", "<IMG>"}}));
  parser.SetResponsivePictures(false);
  EXPECT_EQ(parser.LinkCount(), 0);
}

// The fixture pages with the links the scanner found in them before it knew
// responsive pictures ("NAME.today", written by that scanner: for each tag set,
// a line "== N" and then "url TAB tag" per link in its order).
std::string Fixture(const std::string& name) {
  const char* root = std::getenv("PICTARO_TEST_DATA");
  return std::string(root != nullptr ? root : "tests/data") + "/modern/" + name;
}

std::string Listing(const std::string& page, bool responsive) {
  std::string listing;
  for (const std::uint32_t tags : {CrawlTags, AllTags}) {
    THtmlParser parser;
    parser.LoadFromFile(page);
    parser.SetBaseUrl("http://www.example.com/harbour/index.html");
    parser.SetParseTags(TParsableTagSet::FromNumber(tags));
    parser.SetResponsivePictures(responsive);
    listing += "== " + std::to_string(tags) + "\n";
    for (const auto& [url, tag] : ReadLinks(parser)) listing += url + "\t" + tag + "\n";
  }
  return listing;
}

TEST(ResponsivePictures, OffTheScannerFindsWhatItAlwaysFound) {
  for (const char* name : {"responsive", "lazy-gallery", "classic-gallery"}) {
    const std::string page = Fixture(std::string(name) + ".html");
    const std::string today = test::ReadBytes(Fixture(std::string(name) + ".today"));
    ASSERT_FALSE(today.empty()) << name;
    EXPECT_EQ(Listing(page, false), today) << name;
    // On, it finds more on the responsive pages, and nothing less.
    const std::string on = Listing(page, true);
    for (std::size_t start = 0, end; (end = today.find('\n', start)) != std::string::npos;
         start = end + 1) {
      const std::string line = today.substr(start, end - start);
      const std::string url = line.substr(0, line.find('\t'));
      if (line.starts_with("==")) continue;
      EXPECT_NE(on.find(url + "\t"), std::string::npos) << name << ": " << url;
    }
    if (std::string(name) != "classic-gallery") {
      EXPECT_GT(on.size(), today.size()) << name;
    }
  }
}

}  // namespace
}  // namespace pictaro

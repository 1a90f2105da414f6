// The site as built: its GIF pictures read back exactly, and the sample
// gallery, served by the program from its default folder, holds what the
// sample project takes (two levels, at most twenty pages and sixty pictures).
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>

#include "html/HtmlPars.h"
#include "outside/website/GifWriter.h"
#include "tests/QtApp.h"
#include "tests/website/WebsiteProcess.h"

namespace website {
namespace {

// Registered while globals are initialised, before the tests run. Google Test takes ownership of
// the environment, so nothing here deletes it.
const testing::Environment* const guiEnvironment =
    testing::AddGlobalTestEnvironment(new pictaro::test::QtAppEnvironment<QGuiApplication>);

// Decodes the GIF with the drawing library's own reader and compares every pixel.
void ExpectReadsBack(const IndexedPicture& picture, const std::string& name) {
  const std::string bytes = EncodeGif(picture);
  ASSERT_FALSE(bytes.empty()) << name;
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                   static_cast<int>(bytes.size()), "GIF"))
      << name;
  ASSERT_EQ(decoded.width(), picture.Width) << name;
  ASSERT_EQ(decoded.height(), picture.Height) << name;
  // Wrong pixels are counted, so a bad picture gives one failure instead of one for each pixel.
  int wrong = 0;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      // Pixels are stored row by row, each an index into a palette of 0xRRGGBB colours. QImage
      // also returns an alpha byte on top, which the mask below removes before comparing.
      const std::uint32_t expected = picture.Palette[picture.Pixels[y * picture.Width + x]];
      wrong += (decoded.pixel(x, y) & 0xFFFFFF) != expected;
    }
  }
  EXPECT_EQ(wrong, 0) << name;
}

TEST(GifWriter, PicturesReadBackExactly) {
  // The fixed seed makes the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  IndexedPicture noise{300, 200, {}, {}};
  for (int i = 0; i < 256; ++i) noise.Palette.push_back(random() & 0xFFFFFF);
  // Cutting the random number to a byte gives an index from 0 to 255, which the 256 colours above
  // cover in full.
  for (int i = 0; i < 300 * 200; ++i) noise.Pixels.push_back(static_cast<std::uint8_t>(random()));
  ExpectReadsBack(noise, "noise: the code table fills and starts again many times");

  IndexedPicture plain{640, 480, std::vector<std::uint8_t>(640 * 480, 1), {0x000000, 0x3366CC}};
  ExpectReadsBack(plain, "one colour: long runs, codes of every size");

  // The width of 257 does not fit in one byte, and the three colours are not a power of two, the
  // size a GIF colour table must have.
  IndexedPicture bands{257, 31, {}, {0xFF0000, 0x00FF00, 0x0000FF}};
  for (int i = 0; i < 257 * 31; ++i) bands.Pixels.push_back(static_cast<std::uint8_t>((i / 5) % 3));
  ExpectReadsBack(bands, "a small palette");

  ExpectReadsBack({1, 1, {0}, {0xABCDEF}}, "one pixel");
}

// An empty result is the refusal. In order: no area, three pixels for a 2 x 2 picture, index 1 in
// a palette of one colour, no palette, and 257 colours, more than a byte can index.
TEST(GifWriter, RefusesInconsistentPictures) {
  EXPECT_EQ(EncodeGif({0, 0, {}, {0}}), "");
  EXPECT_EQ(EncodeGif({2, 2, {0, 0, 0}, {0}}), "");
  EXPECT_EQ(EncodeGif({1, 1, {1}, {0}}), "");
  EXPECT_EQ(EncodeGif({1, 1, {0}, {}}), "");
  EXPECT_EQ(EncodeGif({1, 1, {0}, std::vector<std::uint32_t>(257)}), "");
}

// The server program on its default folder, the site built beside it.
class BuiltSite : public testing::Test {
 protected:
  BuiltSite() {
    std::string line;
    FPid = test::StartWebsite({"--port", "0"}, line);
    // The port is what follows the last colon of the line the server start gives back. Without a
    // colon FPort stays 0, and Base then ends in ":0/", which the gallery test takes as a failed
    // start.
    const std::size_t colon = line.rfind(':');
    if (colon != std::string::npos) FPort = std::atoi(line.c_str() + colon + 1);
    Base = "http://127.0.0.1:" + std::to_string(FPort) + "/";
    Client = std::make_unique<httplib::Client>("127.0.0.1", FPort);
  }
  ~BuiltSite() override {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }

  // Ends in a slash. Cutting a URL at Base.size() - 1 keeps that slash, giving the path the client
  // asks for: the sample page becomes "/sample.html".
  std::string Base;
  std::unique_ptr<httplib::Client> Client;

 private:
  pid_t FPid = -1;
  int FPort = 0;
};

// Looks only behind the last slash, so dots in the host or a folder do not count. A name without a
// dot has the extension "".
std::string Extension(const std::string& url) {
  const std::string name = url.substr(url.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

TEST_F(BuiltSite, SampleGalleryFitsTheSampleProject) {
  ASSERT_FALSE(Base.ends_with(":0/")) << "the server did not start";
  // Pages are followed on this site down to level 2; pictures are IMG links
  // and links to picture files, taken at any level.
  struct Page {
    std::string Url;
    int Level;
  };
  // Taking pages from the front and adding them at the back visits them level by level, so a page
  // is first met, and recorded, at its lowest level.
  std::deque<Page> pages{{Base + "sample.html", 0}};
  std::set<std::string> seenPages{pages.front().Url}, pictures;
  std::map<std::string, int> formats;
  int picturesBelowTheFirstLevel = 0;
  int pagesBeyond = 0;
  while (!pages.empty()) {
    const Page page = pages.front();
    pages.pop_front();
    const auto response = Client->Get(page.Url.substr(Base.size() - 1));
    ASSERT_TRUE(response) << page.Url;
    ASSERT_EQ(response->status, 200) << page.Url;
    ASSERT_EQ(response->get_header_value("Content-Type"), "text/html; charset=utf-8") << page.Url;

    pictaro::THtmlParser parser;
    parser.SetParseTags(pictaro::TParsableTagSet::FromNumber(132745));  // the crawl's tags
    parser.SetBaseUrl(page.Url);
    parser.SetHtml(response->body);
    for (int i = 0; i < parser.LinkCount(); ++i) {
      const std::string url = parser.LinkUrl(i);
      const std::string ext = Extension(url);
      if (parser.LinkTag(i) == "<IMG>" || ext == "gif" || ext == "jpg" || ext == "png") {
        // The insertion succeeds only the first time, so a picture counts as deep only if no page
        // visited earlier had it.
        if (pictures.insert(url).second && page.Level >= 2) ++picturesBelowTheFirstLevel;
        continue;
      }
      // Drops links that are not pages, lead off this site or are already queued. Without the last
      // check, pages linking to each other would be read again.
      if (ext != "html" || !url.starts_with(Base) || seenPages.count(url)) continue;
      // Pages at level 2 are still read for pictures, but their links to new pages are only
      // counted. Those pages are not added to seenPages, so this counts links, and two links to
      // one page count twice.
      if (page.Level >= 2) {
        ++pagesBeyond;
        continue;
      }
      seenPages.insert(url);
      pages.push_back({url, page.Level + 1});
    }
  }

  // The start page is left out of the count.
  EXPECT_LE(seenPages.size() - 1, 20u);
  EXPECT_GE(pictures.size(), 24u);
  EXPECT_LE(pictures.size(), 60u);
  EXPECT_GT(picturesBelowTheFirstLevel, 0);
  EXPECT_GT(pagesBeyond, 0);  // some pages lie deeper than the sample project goes
  for (const std::string& url : pictures) {
    ASSERT_TRUE(url.starts_with(Base)) << url;
    const auto response = Client->Get(url.substr(Base.size() - 1));
    ASSERT_TRUE(response) << url;
    ASSERT_EQ(response->status, 200) << url;
    const std::string ext = Extension(url);
    // Only jpg differs from its type's name; gif and png are used as they are.
    const std::string type = ext == "jpg" ? "image/jpeg" : "image/" + ext;
    EXPECT_EQ(response->get_header_value("Content-Type"), type) << url;
    // No format is named here, so Qt recognises the picture by its content.
    QImage picture;
    EXPECT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(response->body.data()),
                                     static_cast<int>(response->body.size())))
        << url;
    EXPECT_GE(picture.width(), 200) << url;
    ++formats[ext];
  }
  // A format that never occurred is created here with 0 and fails the check.
  EXPECT_GE(formats["gif"], 5);
  EXPECT_GE(formats["jpg"], 5);
  EXPECT_GE(formats["png"], 5);
}

TEST_F(BuiltSite, HomeAndGuestBookPages) {
  for (const char* path : {"/", "/index.html", "/Pictaro/guestbk.html", "/Pictaro/thanks.html"}) {
    const auto response = Client->Get(path);
    // Stops the test when no response came, since the lines below read from it.
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 200) << path;
    EXPECT_NE(response->body.find("Pictaro"), std::string::npos) << path;
  }
  const auto logo = Client->Get("/pictures/pictaro-logo.png");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->status, 200);
}

}  // namespace
}  // namespace website

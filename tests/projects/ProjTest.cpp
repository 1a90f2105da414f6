// The project model and the bytes it is written as.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "projects/Proj.h"
#include "tests/projects/StreamBytes.h"

namespace pictaro {
namespace {

using test::Bytes;
using test::Head;
using test::Item;
using test::Prop;
using test::Short;
using test::ShortText;
using test::Tail;

// Fixture files are found through the PICTARO_TEST_DATA environment variable. The null test comes
// first because std::string(root) must not be given a null pointer. A failed load is recorded with
// EXPECT_TRUE, since the ASSERT macros need a void function, so the caller still gets a string
// back and has to check it.
std::string Fixture(const std::string& name) {
  const char* root = std::getenv("PICTARO_TEST_DATA");
  std::string bytes;
  EXPECT_TRUE(root && platform::ReadWholeFile(std::string(root) + "/projects/" + name, bytes));
  return bytes;
}

// The project the new-project dialog creates for "http://host/".
TProj NewProject() {
  // CurrPages and CurrImages are not set here; they keep their initial 0, which the fixture also
  // holds.
  TProj proj;
  TLink& start = proj.Links.AddUrl("http://host/");
  start.JobId = "10000001";
  proj.ScanUpper = true;
  proj.MaxLevels = 2;
  proj.MaxPages = 20;
  proj.MaxImages = 60;
  return proj;
}

// The item bytes of a lone link with Url "u" and the given Level, JobId, Done.
std::string LinkItemOf(const TLink& link) {
  // The link is copied into an otherwise fresh project, so its item is the sole one and starts
  // right after the 0x0E that opens the collection.
  TProj proj;
  proj.Links.Add() = link;
  const std::string bytes = WriteProject(proj);
  const std::string before = Head() + Short("Links") + Bytes({0x0E});
  // The slice below counts from the length of this prefix, so the prefix is checked first.
  EXPECT_EQ(bytes.substr(0, before.size()), before);
  // ScanUpper is the property that follows Links. The search includes its length byte, so end
  // points at that byte and the byte before it is the collection's end. A link whose own text held
  // these bytes would cut the slice short.
  const std::size_t end = bytes.find(Short("ScanUpper"));
  return bytes.substr(before.size(),
                      end - before.size() - 1);  // the collection's 0x00 not included
}

// Compares with stored bytes, not with a string built by the helpers, so a mistake shared by the
// writer and the helpers would still show.
TEST(Proj, NewProjectIsWrittenAsTheFixture) {
  const std::string expected = Fixture("NewProject.dat");
  // Stops here on a missing or changed fixture, as the replace at a fixed offset below needs these
  // exact bytes.
  ASSERT_EQ(expected.size(), 142u);
  EXPECT_EQ(WriteProject(NewProject()), expected);

  TProj wide = NewProject();
  wide.MaxImages = 300;
  std::string withWide = expected;
  // Offset 0x71 (113) is where the value of MaxImages starts, just after its name. The two bytes
  // for 60, 02 3C, become three for 300: 300 is 0x012C, too big for one byte, so it is written as
  // 03 with 2C 01, low byte first. All later bytes move up by one.
  withWide.replace(0x71, 2, Bytes({0x03, 0x2C, 0x01}));
  EXPECT_EQ(WriteProject(wide), withWide);
}

// Reads the stored bytes without the writer, so reader and writer are each held to the same
// fixture and not just to one another.
TEST(Proj, FixtureReadsBack) {
  const auto proj = ReadProject(Fixture("NewProject.dat"));
  ASSERT_EQ(proj->Links.Count(), 1);
  const TLink& start = proj->Links.Items(0);
  EXPECT_EQ(start.Url, "http://host/");
  EXPECT_EQ(start.Level, 0);
  EXPECT_EQ(start.JobId, "10000001");
  EXPECT_FALSE(start.Done);
  EXPECT_TRUE(proj->ScanUpper);
  EXPECT_EQ(proj->MaxLevels, 2);
  EXPECT_EQ(proj->MaxPages, 20);
  EXPECT_EQ(proj->MaxImages, 60);
  EXPECT_EQ(proj->CurrPages, 0);
  EXPECT_EQ(proj->CurrImages, 0);
}

TEST(Proj, FreshProjectIsEmpty) {
  // Zero and false are written out like other values: an integer 0 as 02 00, a false as 08. An
  // empty collection still has its opening 0x0E and its closing 0x00. The order of the properties
  // is fixed too.
  const std::string expected = Head() + Short("Links") + Bytes({0x0E, 0x00}) +
                               Prop("ScanUpper", Bytes({0x08})) + Prop("MaxLevels", Bytes({2, 0})) +
                               Prop("MaxPages", Bytes({2, 0})) + Prop("MaxImages", Bytes({2, 0})) +
                               Prop("CurrPages", Bytes({2, 0})) +
                               Prop("CurrImages", Bytes({2, 0})) + Tail();
  EXPECT_EQ(WriteProject(TProj{}), expected);
}

// Each pair of cases sits on both sides of a width limit: 127 fits one signed byte and 128 takes
// two; -32768 fits two and -32769 takes four. Values are two's complement, low byte first, so -129
// (0xFF7F) is written as 7F FF.
TEST(Proj, IntegersTakeTheNarrowestWidth) {
  const struct {
    std::int32_t Level;
    std::string Value;
  } cases[] = {
      {0, Bytes({0x02, 0x00})},
      {127, Bytes({0x02, 0x7F})},
      {-1, Bytes({0x02, 0xFF})},
      {-128, Bytes({0x02, 0x80})},
      {128, Bytes({0x03, 0x80, 0x00})},
      {-129, Bytes({0x03, 0x7F, 0xFF})},
      {32767, Bytes({0x03, 0xFF, 0x7F})},
      {-32768, Bytes({0x03, 0x00, 0x80})},
      {32768, Bytes({0x04, 0x00, 0x80, 0x00, 0x00})},
      {-32769, Bytes({0x04, 0xFF, 0x7F, 0xFF, 0xFF})},
      {INT_MAX, Bytes({0x04, 0xFF, 0xFF, 0xFF, 0x7F})},
      {INT_MIN + 1, Bytes({0x04, 0x01, 0x00, 0x00, 0x80})},
  };
  for (const auto& c : cases) {
    // The empty JobId leaves no entry, so Level is followed directly by Done in the expected item.
    const std::string item = LinkItemOf({"u", c.Level, "", false});
    EXPECT_EQ(item, Item(Prop("Url", ShortText("u")) + Prop("Level", c.Value) +
                         Prop("Done", Bytes({0x08}))))
        << c.Level;
    // The way back goes through MaxPages, which shows that an integer of the project itself takes
    // the same widths and that negative values keep their sign when widened.
    EXPECT_EQ(ReadProject(WriteProject([&] {
                TProj proj;
                proj.MaxPages = c.Level;
                return proj;
              }()))
                  ->MaxPages,
              c.Level);
  }
}

// The "no default" marker is never written, so it reads back as 0.
TEST(Proj, LowestIntegerIsLeftOut) {
  // INT_MIN drops just the Level entry; Url and Done around it are still written, here with 09 for
  // true.
  EXPECT_EQ(LinkItemOf({"u", INT_MIN, "", true}),
            Item(Prop("Url", ShortText("u")) + Prop("Done", Bytes({0x09}))));
  TProj proj;
  proj.CurrImages = INT_MIN;
  const std::string bytes = WriteProject(proj);
  EXPECT_EQ(bytes.find(Short("CurrImages")), std::string::npos);
  EXPECT_EQ(ReadProject(bytes)->CurrImages, 0);
}

// 255 is the longest text whose length fits the single byte after 06. From 256 on the tag is 0C
// with a four-byte length, low byte first: 70000 is 0x00011170, written as 70 11 01 00.
TEST(Proj, StringsTakeTheNarrowestForm) {
  const std::string url255(255, 'a');
  const std::string url256(256, 'b');
  const std::string url70000(70000, 'c');
  const struct {
    std::string Url;
    std::string Value;
  } cases[] = {
      {"x", Bytes({0x06, 0x01}) + "x"},
      {url255, Bytes({0x06, 0xFF}) + url255},
      {url256, Bytes({0x0C, 0x00, 0x01, 0x00, 0x00}) + url256},
      {url70000, Bytes({0x0C, 0x70, 0x11, 0x01, 0x00}) + url70000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkItemOf({c.Url, 0, "", false}),
              Item(Prop("Url", c.Value) + Prop("Level", Bytes({2, 0})) + Prop("Done", Bytes({8}))))
        << c.Url.size();
  }
}

// An empty string has no entry at all and reads back empty.
TEST(Proj, EmptyStringsAreLeftOut) {
  // Level 3 shows that the item goes on normally after the missing Url.
  EXPECT_EQ(LinkItemOf({"", 3, "", false}),
            Item(Prop("Level", Bytes({2, 3})) + Prop("Done", Bytes({8}))));
  TProj proj;
  proj.Links.AddUrl("http://host/a.jpg");
  const auto back = ReadProject(WriteProject(proj));
  EXPECT_EQ(back->Links.Items(0).Url, "http://host/a.jpg");
  EXPECT_EQ(back->Links.Items(0).JobId, "");
}

// Save, load and save again gives the same bytes, for every byte value in a
// string and every kind of value.
TEST(Proj, WriteReadWriteIsIdentical) {
  TProj proj;
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  proj.Links.AddUrl("http://host/");
  // The Url has 256 bytes, including a zero byte, and takes the long form; the JobId drops the
  // first byte and at 255 takes the short one. Both forms therefore carry the bytes above 0x7F,
  // and the zero byte must not end the text.
  proj.Links.AddUrl(everyByte).JobId = everyByte.substr(1, 255);
  proj.Links.AddUrl("HTTP://Host/Ä").Done = true;
  proj.Links.Add().Level = -70000;
  // Levels 0 to 299 cross from one-byte to two-byte integers at 128, and every third link is done,
  // so items of different lengths follow one another.
  for (int i = 0; i < 300; ++i) {
    TLink& link = proj.Links.AddUrl("http://host/p" + std::to_string(i) + ".htm");
    link.Level = i;
    link.JobId = "1000" + std::to_string(1000 + i);
    link.Done = i % 3 == 0;
  }
  proj.ScanUpper = true;
  proj.MaxLevels = -5;
  proj.MaxPages = 40000;
  proj.MaxImages = INT_MAX;
  proj.CurrPages = 255;
  proj.CurrImages = -32768;

  const std::string first = WriteProject(proj);
  const auto back = ReadProject(first);
  // Equal bytes alone could hide a value lost on the first write, so a few values are also
  // compared with the originals below.
  EXPECT_EQ(WriteProject(*back), first);
  ASSERT_EQ(back->Links.Count(), proj.Links.Count());
  EXPECT_EQ(back->Links.Items(1).Url, everyByte);
  EXPECT_EQ(back->Links.Items(3).Level, -70000);
  EXPECT_EQ(back->MaxImages, INT_MAX);
}

TEST(Links, AddCountItems) {
  TLinks links;
  EXPECT_EQ(links.Count(), 0);
  TLink& first = links.Add();
  EXPECT_EQ(first.Url, "");
  EXPECT_EQ(first.Level, 0);
  EXPECT_EQ(first.JobId, "");
  EXPECT_FALSE(first.Done);
  TLink& second = links.AddUrl("http://host/b");
  EXPECT_EQ(links.Count(), 2);
  // Addresses are compared, not contents: Add and AddUrl must return the stored link itself, so
  // that changes through the reference reach the list.
  EXPECT_EQ(&links.Items(0), &first);
  EXPECT_EQ(&links.Items(1), &second);
  EXPECT_EQ(second.Url, "http://host/b");

  // A link held by the crawl stays valid while links are appended.
  for (int i = 0; i < 10000; ++i) links.AddUrl("x");
  EXPECT_EQ(&links.Items(0), &first);
  EXPECT_EQ(&links.Items(1), &second);
}

// With one link in the list 0 is the sole valid index. 1 equals the count and is the nearest miss
// above; the negative ones must be refused too, and the message carries the index as it was
// passed.
TEST(Links, ItemsOutsideTheListFail) {
  TLinks links;
  links.Add();
  for (const int index : {-1, 1, 5, INT_MIN}) {
    try {
      links.Items(index);
      ADD_FAILURE() << index;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

TEST(Links, FindUrlIsExact) {
  TLinks links;
  EXPECT_EQ(links.FindUrl("http://host/"), nullptr);
  links.AddUrl("http://host/a");
  // The same Url is added twice to show that the list accepts duplicates and that the search
  // returns the earlier one.
  TLink& page = links.AddUrl("http://host/Page.htm");
  links.AddUrl("http://host/Page.htm");
  EXPECT_EQ(links.FindUrl("http://host/Page.htm"), &page);
  // Near misses in letter case, a trailing slash or space, and a shortened text: the search
  // compares the strings as they are and does not normalise addresses.
  for (const char* other :
       {"http://host/page.htm", "http://host/Page.htm/", "http://host/Page.htm ",
        "HTTP://host/Page.htm", "http://host/Page.ht", ""})
    EXPECT_EQ(links.FindUrl(other), nullptr) << other;
}

TEST(Links, FindJobIdTakesTheFirst) {
  TLinks links;
  links.AddUrl("a").JobId = "0000000A";
  TLink& first = links.AddUrl("b");
  first.JobId = "0000000B";
  links.AddUrl("c").JobId = "0000000B";
  EXPECT_EQ(links.FindJobId("0000000B"), &first);
  // Letter case counts in job identifiers as well, even though they look like hexadecimal numbers.
  EXPECT_EQ(links.FindJobId("0000000b"), nullptr);
  EXPECT_EQ(links.FindJobId("0000000C"), nullptr);
}

}  // namespace
}  // namespace pictaro

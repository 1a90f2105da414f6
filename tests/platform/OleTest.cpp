/*
 * Checks the clipboard and drag-and-drop helpers by building data with one half of an interface
 * and reading it back with the other. Malformed file lists are put together by hand, so that the
 * reader is also tried on blocks the writer does not make. The table of registered format names
 * belongs to the whole process and outlives a single test, so the names used here start with
 * "Test" and the test that fills the table runs in a child.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ClipFormats.h"
#include "platform/DropFiles.h"
#include "platform/HtmlClip.h"
#include "platform/Ole.h"
#include "tests/html/ExactBuffer.h"

namespace pictaro::platform {
namespace {

using test::ExactBuffer;

// The buffer is one character longer than the size passed on and starts filled with '#'. The check
// therefore finds a NUL only if the call wrote one right after the name, even when the name is
// empty and the length is 0.
std::string NameOf(unsigned format, int bufferSize = 256) {
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize) + 1, '#');
  const int length = GetClipboardFormatNameA(format, buffer.data(), bufferSize);
  EXPECT_EQ(buffer[static_cast<std::size_t>(length)], '\0');
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// The second spelling finds the entry of the first, and the name handed back keeps the spelling it
// was first registered with.
TEST(ClipFormatsTest, NamesRegisterOnceIgnoringLetterCase) {
  const unsigned url = RegisterClipboardFormatA("Test UniformResourceLocator");
  EXPECT_GE(url, FirstRegisteredFormat);
  EXPECT_EQ(RegisterClipboardFormatA("TEST uniformresourcelocator"), url);
  EXPECT_EQ(NameOf(url), "Test UniformResourceLocator");
  const unsigned other = RegisterClipboardFormatA("Test FileContents");
  EXPECT_NE(other, url);
  EXPECT_GE(other, FirstRegisteredFormat);
  EXPECT_EQ(NameOf(other), "Test FileContents");
}

// The string_view needs its explicit length of 3, or it would end at the NUL and register plain
// "a". The longest allowed name must come back whole through NameOf, so ClipFormatNameMax can be
// at most 255 with its default buffer of 256.
TEST(ClipFormatsTest, NamesThatCannotBeRegistered) {
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
  EXPECT_EQ(RegisterClipboardFormatA(std::string_view("a\0b", 3)), 0u);
  EXPECT_EQ(RegisterClipboardFormatA(std::string(ClipFormatNameMax + 1, 'n')), 0u);
  const std::string longest(ClipFormatNameMax, 'n');
  EXPECT_EQ(NameOf(RegisterClipboardFormatA(longest)), longest);
}

// Zero is the answer for a predefined format, for a free number, for one beyond 16 bits, and for a
// registered name when there is no room or no buffer. The 0xFFFF check relies on this process not
// having filled its table.
TEST(ClipFormatsTest, NameOfAFormatThatIsNotRegistered) {
  EXPECT_EQ(NameOf(CfHdrop), "");
  EXPECT_EQ(NameOf(0xFFFF), "");
  EXPECT_EQ(NameOf(0x10000), "");
  char buffer[4] = "abc";
  EXPECT_EQ(GetClipboardFormatNameA(RegisterClipboardFormatA("Test Name"), buffer, 0), 0);
  EXPECT_EQ(GetClipboardFormatNameA(RegisterClipboardFormatA("Test Name"), nullptr, 4), 0);
}

// The size counts the NUL: 4 leaves room for "Tes", and 1 leaves room for no character of the
// name.
TEST(ClipFormatsTest, NameCutToTheBuffer) {
  EXPECT_EQ(NameOf(RegisterClipboardFormatA("Test Cut"), 4), "Tes");
  EXPECT_EQ(NameOf(RegisterClipboardFormatA("Test Cut"), 1), "");
}

TEST(ClipFormatsTest, TableHoldsEveryNumberUpTo0xFFFF) {
  // In a child process: the table is the whole process's.
  EXPECT_EXIT(
      {
        unsigned last = 0;
        for (int i = 0;; ++i) {
          // A result of 0 ends the loop, so last holds the final number given out. The child exits
          // with 0 only if that was 0xFFFF, a new name is then refused, and a name already in the
          // full table is still found in another letter case.
          const unsigned number = RegisterClipboardFormatA("Fill " + std::to_string(i));
          if (number == 0) break;
          last = number;
        }
        std::exit(last == 0xFFFF && RegisterClipboardFormatA("One more") == 0 &&
                          RegisterClipboardFormatA("fill 7") != 0
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Three formats are read through an array of two. The first call fills it and gives SOk; the
// second has one left, so it gives SFalse with a count of 1, and that one format is still valid.
// The count may be null.
TEST(FormatEnumeratorTest, HandsOutEachFormatOnce) {
  const auto enumerator = MakeFormatEnumerator({{CfText}, {CfUnicodeText}, {CfHdrop}});
  FormatEtc formats[2];
  std::uint32_t fetched = 9;
  EXPECT_EQ(enumerator->Next(formats, &fetched), SOk);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(formats[0].CfFormat, CfText);
  EXPECT_EQ(formats[1].CfFormat, CfUnicodeText);
  EXPECT_EQ(enumerator->Next(formats, &fetched), SFalse);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(formats[0].CfFormat, CfHdrop);
  EXPECT_EQ(enumerator->Next(formats, nullptr), SFalse);
}

// Each name is asked for twice: without a buffer for its length, then with a buffer one larger for
// the NUL, which lands on the string's own terminator.
std::vector<std::string> ReadNames(std::string_view block) {
  const ExactBuffer exact(block);
  const HDrop drop(exact.View());
  std::vector<std::string> names;
  const unsigned count = DragQueryFileA(drop, DragQueryCount, nullptr, 0);
  for (unsigned i = 0; i < count; ++i) {
    std::string name(DragQueryFileA(drop, i, nullptr, 0), '\0');
    EXPECT_EQ(DragQueryFileA(drop, i, name.data(), static_cast<unsigned>(name.size() + 1)),
              name.size());
    names.push_back(name);
  }
  return names;
}

TEST(DropFilesTest, NamesReadBackInOrder) {
  const std::vector<std::string> names = {"/home/u/a.url", "/home/u/Bild 2.jpg", "/tmp/\xC3\xA9"};
  const std::string block = MakeDropFiles(names);
  // The first four bytes are the offset of the names, lowest byte first: 0x14 is 20, the size of
  // the header.
  EXPECT_EQ(block.substr(0, 4), std::string("\x14\0\0\0", 4));
  EXPECT_EQ(ReadNames(block), names);
  EXPECT_EQ(ReadNames(MakeDropFiles({})), std::vector<std::string>{});
}

// In a list where an empty name marks the end, "" would hide everything after it, and a name with
// a NUL inside would read back as two.
TEST(DropFilesTest, NamesThatCannotBeListedAreLeftOut) {
  EXPECT_EQ(ReadNames(MakeDropFiles({"", "/a", std::string("/b\0c", 4), "/d"})),
            (std::vector<std::string>{"/a", "/d"}));
}

// Six bytes hold the five characters of "/home" and the NUL. A size of 0 with a real buffer copies
// nothing, and index 1 is past the only name.
TEST(DropFilesTest, QueryCutsTheNameToTheBuffer) {
  const std::string block = MakeDropFiles({"/home/u/a.url"});
  const HDrop drop(block);
  char buffer[6] = "xxxxx";
  EXPECT_EQ(DragQueryFileA(drop, 0, buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "/home");
  EXPECT_EQ(DragQueryFileA(drop, 0, buffer, 0), 0u);
  EXPECT_EQ(DragQueryFileA(drop, 1, buffer, sizeof buffer), 0u);
  EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), 0u);
}

struct BlockCase {
  const char* Name;
  std::string Block;
  std::vector<std::string> Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockCase. It shows the case's name in place of the raw bytes.
void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.Name; }

class DropFilesBlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(DropFilesBlockTest, ReadsOnlyWhatTheBlockHolds) {
  EXPECT_EQ(ReadNames(GetParam().Block), GetParam().Expected);
}

// Sets just the lowest byte of the offset and of the wide flag, which is enough for offsets up to
// 255.
std::string Header(std::uint8_t namesOffset, std::uint8_t wide = 0) {
  std::string header(DropFilesHeaderSize, '\0');
  header[0] = static_cast<char>(namesOffset);
  header[16] = static_cast<char>(wide);
  return header;
}

// Offsets count from the start of the block. With the 20-byte header and four more bytes the block
// is 24 long, so offset 24 is already outside it, while 22 skips the "xx". A name without its NUL
// is dropped, but a missing second NUL at the end of the list costs nothing.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DropFilesBlockTest,
    testing::Values(BlockCase{"Empty", "", {}},
                    BlockCase{"ShorterThanItsHeader", std::string(19, '\0'), {}},
                    BlockCase{"NoNames", Header(20), {}},
                    BlockCase{
                        "LastNameWithoutItsNul", Header(20) + std::string("/a\0/b", 5), {"/a"}},
                    BlockCase{"NoListEnd", Header(20) + std::string("/a\0", 3), {"/a"}},
                    BlockCase{"NamesBeyondTheBlock", Header(200) + std::string("/a\0\0", 4), {}},
                    BlockCase{"NamesAtTheBlocksEnd", Header(24) + std::string("/a\0\0", 4), {}},
                    BlockCase{"NamesFurtherOn", Header(22) + std::string("xx/a\0\0", 6), {"/a"}},
                    BlockCase{"WideNames", Header(20, 1) + std::string("/\0a\0\0\0\0\0", 8), {}}));

struct HtmlOffsets {
  std::size_t StartHtml, EndHtml, StartFragment, EndFragment;
};

std::size_t HeaderNumber(const std::string& block, const std::string& name) {
  const std::size_t at = block.find("\r\n" + name + ":");
  EXPECT_NE(at, std::string::npos) << name;
  // Skips the line break, the name and the colon: for StartHTML that is 2 + 9 + 1 = 12 characters,
  // and the ten after them are the number.
  return std::stoul(block.substr(at + name.size() + 3, 10));
}

HtmlOffsets OffsetsOf(const std::string& block) {
  return {HeaderNumber(block, "StartHTML"), HeaderNumber(block, "EndHTML"),
          HeaderNumber(block, "StartFragment"), HeaderNumber(block, "EndFragment")};
}

TEST(HtmlClipTest, OffsetsPointAtDocumentAndFragment) {
  const std::string fragment = "<a href=\"http://h/x.html\">x</a> text";
  const std::string block = MakeHtmlFormat(fragment, "http://h/page.html");
  const HtmlOffsets offsets = OffsetsOf(block);
  // The first '<' of the block must belong to the document, so the header may not contain one.
  // EndHtml equal to the block's size means that nothing follows the document, not even a NUL.
  EXPECT_EQ(block.find('<'), offsets.StartHtml);
  EXPECT_EQ(block.substr(offsets.StartHtml, 6), "<html>");
  EXPECT_EQ(offsets.EndHtml, block.size());
  EXPECT_EQ(block.substr(offsets.StartFragment, offsets.EndFragment - offsets.StartFragment),
            fragment);
  EXPECT_NE(block.find("\r\nSourceURL:http://h/page.html\r\n"), std::string::npos);
  EXPECT_TRUE(block.starts_with("Version:0.9\r\nStartHTML:"));
}

// A document that brings its own markers is kept byte for byte, and the fragment offsets fall just
// inside them.
TEST(HtmlClipTest, MarkedFragmentOfAWholeDocument) {
  const std::string document =
      "<html><body>before<!--StartFragment--><img src=a.gif><!--EndFragment-->after</body></html>";
  const std::string block = MakeHtmlFormat(document, "");
  const HtmlOffsets offsets = OffsetsOf(block);
  EXPECT_EQ(block.substr(offsets.StartHtml), document);
  EXPECT_EQ(block.substr(offsets.StartFragment, offsets.EndFragment - offsets.StartFragment),
            "<img src=a.gif>");
  EXPECT_EQ(block.find("SourceURL"), std::string::npos);
}

// The '<' and the line break are taken out of the source while '>' stays, so the text after the
// break cannot become a second StartFragment line.
TEST(HtmlClipTest, SourceCannotEndTheHeader) {
  const std::string block = MakeHtmlFormat("<b>x</b>", "http://h/<a>\r\nStartFragment:-1");
  EXPECT_NE(block.find("\r\nSourceURL:http://h/a>StartFragment:-1\r\n<html>"), std::string::npos)
      << block;
}

}  // namespace
}  // namespace pictaro::platform

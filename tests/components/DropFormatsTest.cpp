/*
 * Checks how web addresses are taken from the raw bytes of dropped data: HTML blocks, plain text,
 * image blocks, shortcut contents and shortcut files on disk. The HTML cases start from one block
 * whose offsets are right, change its header and compare the links that come back. The remaining
 * tests pass literals straight to the functions, giving the length wherever a NUL inside the bytes
 * matters. Shortcut files are written to a temporary directory first, and some are stretched with
 * truncate to reach a size limit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "components/DropFormats.h"
#include "platform/HtmlClip.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/html/ExactBuffer.h"

namespace pictaro {
namespace {

using Strings = std::vector<std::string>;
using test::ExactBuffer;

// A document with links before, inside and after its fragment; the fragment
// holds two links that differ in letter case only and one picture.
constexpr std::string_view Document =
    "<html><body background=bg.gif><a href=before.html>b</a><!--StartFragment-->"
    "<a href=one.html>1</a><img src=Two.gif><a href=ONE.html>dup</a><!--EndFragment-->"
    "<a href=after.html>a</a></body></html>";
constexpr std::string_view StartMark = "<!--StartFragment-->";

// Offsets are held as text, not numbers, so that a case can write "12a", a blank or a negative
// value; an empty member leaves its line out of the header.
struct Header {
  std::string StartHtml, EndHtml, StartFragment, EndFragment;
  // Unlike the offsets this holds the complete line with its field name, so a case can replace the
  // name too or put more lines here.
  std::string Source = "SourceURL:http://h/d/p.html";
};

// Ten characters whatever the offset, for example 134 gives "0000000134". Even the longest long
// long, 20 characters with its sign, fits the buffer with its NUL.
std::string Padded(long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%010lld", value);
  return text;
}

// The lines come in a fixed order with Source last, so a line added through Source follows the
// StartHTML line made from the member.
std::string HeaderText(const Header& h) {
  std::string text = "Version:0.9\r\n";
  if (!h.StartHtml.empty()) text += "StartHTML:" + h.StartHtml + "\r\n";
  if (!h.EndHtml.empty()) text += "EndHTML:" + h.EndHtml + "\r\n";
  if (!h.StartFragment.empty()) text += "StartFragment:" + h.StartFragment + "\r\n";
  if (!h.EndFragment.empty()) text += "EndFragment:" + h.EndFragment + "\r\n";
  if (!h.Source.empty()) text += h.Source + "\r\n";
  return text;
}

// The header with the right offsets (all 10 digits), and the block made of a
// header and the document.
Header RightHeader() {
  // The offsets depend on the header's own length, so it is measured with zeros first. Real values
  // have the same ten digits and leave that length alone: here it is 134 bytes, and the fragment,
  // 75 bytes into the document, starts at 209.
  const std::size_t size = HeaderText({Padded(0), Padded(0), Padded(0), Padded(0)}).size();
  const std::size_t start = Document.find(StartMark) + StartMark.size();
  return {Padded(static_cast<long long>(size)),
          Padded(static_cast<long long>(size + Document.size())),
          Padded(static_cast<long long>(size + start)),
          Padded(static_cast<long long>(size + Document.find("<!--EndFragment-->")))};
}
// Offsets are not worked out again here. A changed value of another length moves the document
// while the other offsets stay as they were.
std::string Block(const Header& header) { return HeaderText(header) + std::string(Document); }

// The temporary buffer lives until the call has returned, and the result holds strings of its own,
// so no view outlives its bytes.
Strings Links(const std::string& block) { return HtmlFormatLinks(ExactBuffer(block).View()); }

// ONE.html is missing because it repeats one.html in another case, and the first spelling is kept.
// Relative links are joined to the folder of the source address.
const Strings FragmentLinks = {"http://h/d/one.html", "http://h/d/Two.gif"};

struct HtmlCase {
  const char* Name;
  // A plain function pointer, so the lambdas of the cases cannot capture anything; they work on
  // the header passed in.
  void (*Change)(Header&);
  Strings Expected;
};

// GoogleTest finds this by the argument's namespace and shows the name in its messages instead of
// the bytes of the struct.
void PrintTo(const HtmlCase& c, std::ostream* out) { *out << c.Name; }

class HtmlFormatTest : public testing::TestWithParam<HtmlCase> {};

// Changes a fresh copy of the right header for each case, and prints the whole block on failure
// because the offsets mean little without it.
TEST_P(HtmlFormatTest, LinksOfTheFragment) {
  Header header = RightHeader();
  GetParam().Change(header);
  EXPECT_EQ(Links(Block(header)), GetParam().Expected) << Block(header);
}

// Minus one, a missing line or a value that is no 32-bit number gives no links at all, while other
// offsets outside the block are cut to its bounds: 2147483647 as the fragment's end reaches
// after.html, but 99999999999 is refused. Replacements such as -000000005 keep ten characters so
// that the other offsets stay right. Expected links are in alphabetical order without regard to
// case, not in document order, which is why before.html precedes bg.gif.
INSTANTIATE_TEST_SUITE_P(
    Headers, HtmlFormatTest,
    testing::Values(
        HtmlCase{"Right", [](Header&) {}, FragmentLinks},
        HtmlCase{"StartFragmentMinusOne", [](Header& h) { h.StartFragment = "-1"; }, {}},
        HtmlCase{"EndHtmlMinusOne", [](Header& h) { h.EndHtml = "-1"; }, {}},
        HtmlCase{"StartHtmlMissing", [](Header& h) { h.StartHtml.clear(); }, {}},
        HtmlCase{"EndFragmentMissing", [](Header& h) { h.EndFragment.clear(); }, {}},
        HtmlCase{"NotANumber", [](Header& h) { h.StartFragment = "12a"; }, {}},
        HtmlCase{"EmptyValue", [](Header& h) { h.EndFragment = " "; }, {}},
        HtmlCase{"BeyondThirtyTwoBits", [](Header& h) { h.EndFragment = "99999999999"; }, {}},
        HtmlCase{"BlanksAroundValues",
                 [](Header& h) { h.StartFragment = "  " + h.StartFragment + " "; }, FragmentLinks},
        HtmlCase{"FragmentStartsBeforeTheDocument",
                 [](Header& h) { h.StartFragment = "-000000005"; },
                 {"http://h/d/before.html", "http://h/d/bg.gif", "http://h/d/one.html",
                  "http://h/d/Two.gif"}},
        HtmlCase{"FragmentEndsAfterTheBlock",
                 [](Header& h) { h.EndFragment = "2147483647"; },
                 {"http://h/d/after.html", "http://h/d/one.html", "http://h/d/Two.gif"}},
        HtmlCase{
            "FragmentStartsAfterTheBlock", [](Header& h) { h.StartFragment = "2147483647"; }, {}},
        HtmlCase{
            "FragmentReversed", [](Header& h) { std::swap(h.StartFragment, h.EndFragment); }, {}},
        HtmlCase{"FragmentEmpty", [](Header& h) { h.EndFragment = h.StartFragment; }, {}},
        HtmlCase{"DocumentStartsBeforeTheBlock",
                 [](Header& h) {
                   // Offsets then count from the block's first byte, as they always do.
                   h.StartHtml = "-000000007";
                 },
                 FragmentLinks},
        HtmlCase{"DocumentStartsAfterTheBlock", [](Header& h) { h.StartHtml = "0000999999"; }, {}},
        HtmlCase{"DocumentEndsAfterTheBlock", [](Header& h) { h.EndHtml = "2147483647"; },
                 FragmentLinks},
        HtmlCase{"DocumentReversed", [](Header& h) { std::swap(h.StartHtml, h.EndHtml); }, {}},
        HtmlCase{"LowerCaseNames",
                 [](Header& h) {
                   // The line break inside the value makes two header lines of it, so the lower
                   // case starthtml line carries the right offset but comes after StartHTML:abc.
                   h.Source = "sourceurl:http://h/d/p.html\r\nstarthtml:" + h.StartHtml;
                   h.StartHtml = "abc";  // the first of two StartHTML lines counts
                 },
                 {}},
        HtmlCase{"OtherSource",
                 [](Header& h) { h.Source = "SourceURL:http://o/x/"; },
                 {"http://o/x/one.html", "http://o/x/Two.gif"}}));

// The offsets are valid numbers but point into the header itself, where no tag is found.
TEST(HtmlFormatBlockTest, WithoutAnyTag) {
  EXPECT_EQ(Links("Version:0.9\r\nStartHTML:1\r\nEndHTML:2\r\nStartFragment:1\r\nEndFragment:2"),
            Strings{});
  EXPECT_EQ(Links(""), Strings{});
}

TEST(HtmlFormatBlockTest, HeaderLinesEndedByLineFeedsOnly) {
  std::string block = Block(RightHeader());
  // Same length, so the offsets still hold.
  for (std::size_t at = block.find("\r\n"); at < block.find('<'); at = block.find("\r\n", at)) {
    // The blank left before each line feed becomes part of the header value and has to be trimmed
    // from the number. The search goes on from the same place, and npos ends the loop once no pair
    // is left.
    block.replace(at, 2, " \n");
  }
  EXPECT_EQ(Links(block), FragmentLinks);
}

TEST(HtmlFormatBlockTest, BlocksMadeForADrag) {
  EXPECT_EQ(Links(platform::MakeHtmlFormat(
                "<a href=\"b.html\">b</a> <a href=\"http://x/a.html\">a</a><a href=B.html>B</a>",
                "http://h/d/")),
            (Strings{"http://h/d/b.html", "http://x/a.html"}));
  // The document brings its own fragment marks, and the links outside them must still be left out.
  std::string block = platform::MakeHtmlFormat(Document, "http://h/d/p.html");
  EXPECT_EQ(Links(block), FragmentLinks);
  block.append(3, '\0');  // a memory block longer than its data
  EXPECT_EQ(Links(block), FragmentLinks);
}

// The lengths are given because a string made from a bare literal would end at its first NUL.
// Control characters such as \x01 are trimmed like blanks, but a blank inside the text stays.
TEST(CleanTextTest, CutAtNulAndTrimmed) {
  EXPECT_EQ(CleanText(ExactBuffer(std::string(" \thttp://h/a\0junk", 17)).View()), "http://h/a");
  EXPECT_EQ(CleanText(std::string("\0http://h/a", 11)), "");
  EXPECT_EQ(CleanText(" \r\n\x01 "), "");
  EXPECT_EQ(CleanText(""), "");
  EXPECT_EQ(CleanText("a b"), "a b");
}

// Copies each line, since the reader hands out views into the text.
Strings TextLines(std::string_view text) {
  Strings lines;
  LineReader reader(text);
  for (std::string_view line; reader.Next(line);) lines.emplace_back(line);
  return lines;
}

// CR LF is one break, but LF CR is two and leaves an empty line between. A break at the end starts
// no further line, and a NUL ends the text, so "c" and "d" after it are not read.
TEST(LineReaderTest, LineBreaksOfEveryKind) {
  EXPECT_EQ(TextLines("a\r\nb\rc\nd"), (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(TextLines("a\n\rb"), (Strings{"a", "", "b"}));
  EXPECT_EQ(TextLines("a\r\n"), (Strings{"a"}));
  EXPECT_EQ(TextLines("\r\n"), (Strings{""}));
  EXPECT_EQ(TextLines("\n\n"), (Strings{"", ""}));
  EXPECT_EQ(TextLines(""), Strings{});
  EXPECT_EQ(TextLines(std::string("a\nb\0c\nd", 7)), (Strings{"a", "b"}));
  // With CR as the last byte the reader must not look for a line feed beyond the end.
  EXPECT_EQ(TextLines(ExactBuffer("a\r").View()), (Strings{"a"}));
  EXPECT_EQ(TextLines(ExactBuffer("a\r\n").View()), (Strings{"a"}));
}

TEST(TextUrlsTest, OnlyLinesThatAreUrls) {
  EXPECT_EQ(TextUrls("some words\r\n  http://h/a.html \t\r\nhttp://\r\n"),
            Strings{"http://h/a.html"});
  EXPECT_EQ(TextUrls("http://h/1\rwww.h.com\nftp://h/f\r\n"),
            (Strings{"http://h/1", "www.h.com", "ftp://h/f"}));
  // The NUL ends the whole text, not just its line, so the second address is not reached.
  EXPECT_EQ(TextUrls(std::string("http://h/1\0\nhttp://h/2", 22)), Strings{"http://h/1"});
  EXPECT_EQ(TextUrls("/home/u/a.url\nfile:///home/u/a.url"), Strings{});
  EXPECT_EQ(TextUrls(""), Strings{});
}

// https addresses are taken only when the program follows https.
TEST(TextUrlsTest, HttpsLinesOnlyWhenKnown) {
  const std::string text = "https://h/a.jpg\nHTTPS://h/b.html\nhttp://h/c.html\n";
  EXPECT_EQ(TextUrls(text), Strings{"http://h/c.html"});
  EXPECT_EQ(TextUrls(text, true),
            (Strings{"https://h/a.jpg", "HTTPS://h/b.html", "http://h/c.html"}));
  const std::string shortcut = "[InternetShortcut]\r\nURL=https://h/a.html\r\n";
  EXPECT_EQ(FileContentsUrl(shortcut), std::nullopt);
  EXPECT_EQ(FileContentsUrl(shortcut, true), "https://h/a.html");
}

// Each round adds one CR, behind its address, so the number of CRs is the number of addresses
// expected.
TEST(TextUrlsTest, TenMegabytesOfText) {
  std::string text;
  while (text.size() < (10u << 20))
    text += "http://h/" + std::to_string(text.size()) + "\r\nword\n";
  EXPECT_EQ(TextUrls(text).size(), std::count(text.begin(), text.end(), '\r'));
  EXPECT_EQ(TextUrls(std::string(10u << 20, 'w')).size(), 1u);
  EXPECT_EQ(TextUrls(std::string(10u << 20, '\n')).size(), 0u);
}

// Puts the count in bytes 36 to 39, lowest byte first, so 40 is stored as 28 00 00 00 and rest
// begins at byte 40. The cast to unsigned makes the shifts of -1 give four FF bytes.
std::string ImageBlock(std::int32_t count, std::string_view rest) {
  std::string block(36, 'x');
  for (int i = 0; i < 4; ++i) {
    block += static_cast<char>((static_cast<std::uint32_t>(count) >> (8 * i)) & 0xFF);
  }
  return block + std::string(rest);
}

// The count is measured from the start of the block: 40 reaches the two blanks, 42 the address, 45
// cuts off "htt", and 61 is the block's end. A count past the end gives an empty text and a
// negative one skips nothing; no value at all comes back only when the block is shorter than 40
// bytes.
TEST(NetscapeImageTest, CountOfBytesToSkip) {
  const std::string_view rest("  http://h/i.gif\0more", 21);
  const std::optional<std::string> none;
  EXPECT_EQ(NetscapeImageText(ImageBlock(40, rest)), "http://h/i.gif");
  EXPECT_EQ(NetscapeImageText(ImageBlock(42, rest)), "http://h/i.gif");
  EXPECT_EQ(NetscapeImageText(ImageBlock(45, rest)), "p://h/i.gif");
  EXPECT_EQ(NetscapeImageText(ImageBlock(61, rest)), "");
  EXPECT_EQ(NetscapeImageText(ImageBlock(2147483647, rest)), "");
  // Nothing skipped: the block from its first byte, up to its first NUL.
  EXPECT_EQ(NetscapeImageText(ImageBlock(0, "")), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  EXPECT_EQ(NetscapeImageText(ImageBlock(-1, rest)).value().substr(36, 4), "\xFF\xFF\xFF\xFF");
  // Too short for the count.
  EXPECT_EQ(NetscapeImageText(ExactBuffer(ImageBlock(40, "").substr(0, 39)).View()), none);
  EXPECT_EQ(NetscapeImageText(""), none);
  EXPECT_EQ(NetscapeImageText(ExactBuffer(ImageBlock(40, "")).View()), "");
}

// The first URL= line decides even when its value is no address, so a good line after it is not
// tried. The section line is not required, the name may be in either case, and a NUL ends the
// search.
TEST(FileContentsTest, FirstUrlLine) {
  const std::optional<std::string> none;
  EXPECT_EQ(FileContentsUrl("[InternetShortcut]\r\nURL=http://h/a.html\r\n"), "http://h/a.html");
  EXPECT_EQ(FileContentsUrl("[InternetShortcut]\nurl=http://h/a.html\nURL=http://h/b.html"),
            "http://h/a.html");
  EXPECT_EQ(FileContentsUrl("URL=not a url\r\nURL=http://h/b.html"), none);
  EXPECT_EQ(FileContentsUrl("URL =http://h/a.html"), none);
  EXPECT_EQ(FileContentsUrl("URL="), none);
  EXPECT_EQ(FileContentsUrl(""), none);
  EXPECT_EQ(FileContentsUrl(std::string("[InternetShortcut]\0\nURL=http://h/a.html", 39)), none);
  EXPECT_EQ(FileContentsUrl(std::string("URL=http://h/a.html\0\0\0", 22)), "http://h/a.html");
}

// Only the last characters count, and the dot is part of them: a directory named a.url does not
// make the file b in it a shortcut.
TEST(ShortcutTest, NamesEndingInUrl) {
  EXPECT_TRUE(IsShortcutName("/home/u/a.url"));
  EXPECT_TRUE(IsShortcutName("/home/u/A.URL"));
  EXPECT_TRUE(IsShortcutName("/home/u/a.b.Url"));
  EXPECT_FALSE(IsShortcutName("/home/u/a.urlx"));
  EXPECT_FALSE(IsShortcutName("/home/u/a.url/b"));
  EXPECT_FALSE(IsShortcutName("/home/u/url"));
}

TEST(ShortcutTest, AddressesOfDroppedShortcutFiles) {
  test::TempDir dir;
  test::WriteBytes(dir / "a.url", "[InternetShortcut]\r\nURL=http://h/a.html\r\n");
  // Here the section does matter: the address under [Other] is passed over, and names in lower
  // case and blanks around the equals sign are accepted, which FileContentsUrl refuses.
  test::WriteBytes(dir / "B.URL",
                   "[Other]\nURL=http://h/o\n[internetshortcut]\nurl = http://h/b\n");
  test::WriteBytes(dir / "picture.jpg", "[InternetShortcut]\r\nURL=http://h/p.html\r\n");
  test::WriteBytes(dir / "empty.url", "[InternetShortcut]\r\nURL=\r\n");
  test::WriteBytes(dir / "other.url", "[Other]\r\nURL=http://h/o.html\r\n");
  // The stray bytes share a line with the section name, so no line consists of that name alone.
  test::WriteBytes(dir / "binary.url",
                   std::string("\0\xFF\x01[InternetShortcut]\0\r\n\x80URL=\x01\x02", 31));
  ASSERT_EQ(mkdir((dir / "folder.url").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir / "a.url").c_str(), (dir / "link.url").c_str()), 0);
  // A huge shortcut is not read, however its address starts.
  test::WriteBytes(dir / "huge.url", "[InternetShortcut]\r\nURL=http://h/huge\r\n");
  // Extends the file with zero bytes to 100 MB, leaving the readable address at its start.
  ASSERT_EQ(truncate((dir / "huge.url").c_str(), 100 << 20), 0);

  EXPECT_EQ(ShortcutUrls({dir / "picture.jpg", dir / "a.url", dir / "missing.url", dir / "B.URL",
                          dir / "empty.url", dir / "other.url", dir / "binary.url",
                          dir / "folder.url", dir / "link.url", dir / "huge.url"}),
            (Strings{"http://h/a.html", "http://h/b"}));
  EXPECT_EQ(ShortcutUrls({}), Strings{});
}

// The limit itself is still read, and one byte more gives an empty address. The zero bytes added
// by truncate come after the line break and do not reach the value.
TEST(ShortcutTest, SizeCap) {
  test::TempDir dir;
  for (const char* name : {"largest.url", "larger.url"}) {
    test::WriteBytes(dir / name, "[InternetShortcut]\r\nURL=http://h/a.html\r\n");
  }
  ASSERT_EQ(truncate((dir / "largest.url").c_str(), ShortcutFileMax), 0);
  ASSERT_EQ(truncate((dir / "larger.url").c_str(), ShortcutFileMax + 1), 0);
  EXPECT_EQ(ShortcutFileUrl(dir / "largest.url"), "http://h/a.html");
  EXPECT_EQ(ShortcutFileUrl(dir / "larger.url"), "");
}

// The value comes back byte for byte: no check that it is an address and no cut at the NUL. The
// length of 33 ends the file right after \x80, so the last line has no break.
TEST(ShortcutTest, BinaryShortcutYieldsItsBytes) {
  test::TempDir dir;
  test::WriteBytes(dir / "x.url",
                   std::string("\x80\xFF\0\r\n[InternetShortcut]\r\nURL=\x7F\xFE\0\x80\r\n", 33));
  EXPECT_EQ(ShortcutFileUrl(dir / "x.url"), std::string("\x7F\xFE\0\x80", 4));
}

}  // namespace
}  // namespace pictaro

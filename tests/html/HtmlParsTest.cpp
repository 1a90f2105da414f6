/*
 * Feeds page texts to the link parser and compares the list it builds, pairs of an address and a
 * tag text, with what is expected. Two table-driven suites cover the scanning of raw markup and
 * the resolving of addresses; the tests after them cover the scan window, rescanning, file
 * loading, very large or broken pages and the text helpers. A parser is first given its settings
 * and its text and scans when the links are read, and it scans again after a setting has changed.
 * Setting a new text also resets the window, so a window has to be set after the text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "html/HtmlPars.h"
#include "html/LinkText.h"
#include "platform/Exception.h"
#include "tests/TempDir.h"
#include "tests/html/ReadLinks.h"

namespace pictaro {
namespace {

using test::AllTags;
using test::CrawlTags;
using test::Links;
using test::ReadLinks;

constexpr const char* PageUrl = "http://h/d/p.html";

// One page for ScannerTest, with the list expected from it.
struct PageCase {
  // Appears in failure messages through PrintTo(); the name GoogleTest gives the test itself
  // contains just the index of the case.
  const char* Name;
  // A std::string and not a C string, because one page contains a NUL byte.
  std::string Html;
  // The second half of a pair is the tag in capitals, such as "<IMG>", or for an anchor that was
  // closed the text inside it.
  Links Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.Name; }

// Links exactly as written: all tag kinds, no resolution.
class ScannerTest : public testing::TestWithParam<PageCase> {};

// The tag set is left at its default, under which tags outside the crawl's choice, such as
// <SCRIPT>, are recorded too.
TEST_P(ScannerTest, RecordsLinksAsWritten) {
  THtmlParser parser;
  parser.SetAbsoluteLinks(false);
  parser.SetHtml(GetParam().Html);
  EXPECT_EQ(ReadLinks(parser), GetParam().Expected);
}

// Some results follow from how far a tag or a skipped part reaches. In "a < b <a href=x.html>" the
// first "<" opens a tag that runs to the next ">", so the anchor is lost inside it. A skipped
// script ends at the first "/SCRIPT", even inside a string, so a picture written after that text
// counts. A missing closing quote makes the rest of the page one value. The NUL case gives its
// lengths, 17 and 7, because a literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Pages, ScannerTest,
    testing::Values(
        PageCase{"NoTags", "just text, no tags", {}},
        PageCase{"LessThanInTextSwallowsTheNextTag",
                 "if a < b <a href=x.html>y</a> then b > a <img src=z.gif>",
                 {{"z.gif", "<IMG>"}}},
        PageCase{"Comment", "<!-- <img src=a.gif> --><img src=b.gif>", {{"b.gif", "<IMG>"}}},
        PageCase{"CommentNeedsBangRightAfterLessThan",
                 "< !-- <img src=a.gif> --> <img src=c.gif>",
                 {{"c.gif", "<IMG>"}}},
        PageCase{"ShortestComment", "<!--><img src=a.gif>", {{"a.gif", "<IMG>"}}},
        PageCase{"Declaration", "<!DOCTYPE html><img src=a.gif>", {{"a.gif", "<IMG>"}}},
        PageCase{"NamesInAnyCaseValuesKeepTheirs", "<ImG SrC=A.Gif>", {{"A.Gif", "<IMG>"}}},
        PageCase{"BlankAfterLessThan", "< img src=a.gif>", {{"a.gif", "<IMG>"}}},
        PageCase{"BlanksAroundEquals", "<img src = a.gif alt=x>", {{"a.gif", "<IMG>"}}},
        PageCase{"UnquotedValueEndsAtGreaterThan",
                 "<img src=a.gif><img src=b.gif>",
                 {{"a.gif", "<IMG>"}, {"b.gif", "<IMG>"}}},
        PageCase{"QuotedValueKeepsGreaterThan", "<img src=\"a>b.gif\">", {{"a>b.gif", "<IMG>"}}},
        PageCase{"ApostrophesKeepDoubleQuote", "<img src='a\"b.gif'>", {{"a\"b.gif", "<IMG>"}}},
        PageCase{"ValueTrimmed", "<img src=\" a.gif \t\">", {{"a.gif", "<IMG>"}}},
        PageCase{
            "LineBreaksRemovedFromValues", "<img src=\"a\r\nb\r.gif\">", {{"ab.gif", "<IMG>"}}},
        PageCase{"MissingClosingQuoteRunsToTheEnd",
                 "<img src=\"a.gif><img src=b.gif>",
                 {{"a.gif><img src=b.gif>", "<IMG>"}}},
        PageCase{"AttributeWithoutValue", "<img ismap src=a.gif>", {{"a.gif", "<IMG>"}}},
        PageCase{
            "LastOfRepeatedAttributesCounts", "<img src=a.gif src=b.gif>", {{"b.gif", "<IMG>"}}},
        PageCase{"EndTagsRecordNothing", "</a href=x.html><img/ src=a.gif>", {}},
        PageCase{"ScriptSkipped",
                 "<script>s = '<img src=a.gif>';</script><img src=b.gif>",
                 {{"b.gif", "<IMG>"}}},
        PageCase{"ScriptResumesAtFirstEndTagText",
                 "<script>a = '/SCRIPT'; b = 1 > 0; <img src=a.gif></script><img src=b.gif>",
                 {{"a.gif", "<IMG>"}, {"b.gif", "<IMG>"}}},
        PageCase{"ScriptTagItselfIsRead",
                 "<script src=j.js for=x></script>",
                 {{"j.js", "<SCRIPT>"}, {"x", "<SCRIPT>"}}},
        PageCase{"UnterminatedScriptHidesTheRest",
                 "<img src=a.gif><script>x<img src=b.gif>",
                 {{"a.gif", "<IMG>"}}},
        PageCase{"StyleSkipped",
                 "<style>p{x:url(<img src=a.gif>)}</STYLE><img src=b.gif>",
                 {{"b.gif", "<IMG>"}}},
        PageCase{"UnterminatedStyle", "<style><img src=a.gif>", {}},
        PageCase{
            "UnterminatedComment", "<img src=a.gif><!-- <img src=b.gif>", {{"a.gif", "<IMG>"}}},
        PageCase{"UnterminatedTag", "<img src=a.gif", {{"a.gif", "<IMG>"}}},
        PageCase{
            "CharacterReferencesStay", "<a href=\"p?a=1&amp;b=2\">x</a>", {{"p?a=1&amp;b=2", "x"}}},
        PageCase{"NulByteIsAnOrdinaryCharacter",
                 std::string("<img src=a\0b.gif>", 17),
                 {{std::string("a\0b.gif", 7), "<IMG>"}}}));

// Resolution, the tag actions and the link list under the crawl's settings or
// all tag kinds, against http://h/d/p.html.
struct ExtractCase {
  // Shown in failure messages, as in PageCase.
  const char* Name;
  // The tag kinds to record, as the number that TParsableTagSet::FromNumber() takes: CrawlTags or
  // AllTags.
  std::uint32_t Tags;
  std::string Html;
  Links Expected;
};

// An overload for this type; the one for PageCase does not apply to it.
void PrintTo(const ExtractCase& c, std::ostream* out) { *out << c.Name; }

// Runs pages with a chosen tag set and with resolving left on, which is the parser's default.
class ExtractTest : public testing::TestWithParam<ExtractCase> {};

// The tag set and the base are given before the text; SetHtml() leaves both in force.
TEST_P(ExtractTest, RecordsResolvedLinks) {
  THtmlParser parser;
  parser.SetParseTags(TParsableTagSet::FromNumber(GetParam().Tags));
  parser.SetBaseUrl(PageUrl);
  parser.SetHtml(GetParam().Html);
  EXPECT_EQ(ReadLinks(parser), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ExtractTest,
    testing::Values(
        ExtractCase{"BackgroundAnchorsAroundTextAndImageAndAStyleSheet",
                    CrawlTags,
                    "<body background=bg.jpg><a href=b.html>Next page</a><img src=i/x.gif>"
                    "<a href=i/x.gif><img src=i/t.gif></a><link href=s.css>",
                    {{"http://h/d/b.html", "Next page"},
                     {"http://h/d/bg.jpg", "<BODY>"},
                     {"http://h/d/i/t.gif", "<IMG>"},
                     {"http://h/d/i/x.gif", ""}}},
        ExtractCase{"DuplicateTakesLastTag",
                    CrawlTags,
                    "<a href=a.gif>see</a><img src=a.gif><img src=b.gif><a href=b.gif>look</a>",
                    {{"http://h/d/a.gif", "<IMG>"}, {"http://h/d/b.gif", "look"}}},
        ExtractCase{"LetterCaseMergesFirstFormStays",
                    CrawlTags,
                    "<img src=X.GIF><img src=x.gif><a href=x.Gif>t</a>",
                    {{"http://h/d/X.GIF", "t"}}},
        ExtractCase{"SortedCaseInsensitively",
                    CrawlTags,
                    "<img src=Zeta.gif><img src=beta.gif><img src=Alpha.gif>",
                    {{"http://h/d/Alpha.gif", "<IMG>"},
                     {"http://h/d/beta.gif", "<IMG>"},
                     {"http://h/d/Zeta.gif", "<IMG>"}}},
        ExtractCase{"AnchorTextJoinedOnOneLineTrimmed",
                    CrawlTags,
                    "<a href=a.html>  Two\r\nlines &amp; <b>bold</b> </a>",
                    {{"http://h/d/a.html", "Two  lines &amp;  bold"}}},
        ExtractCase{"AnchorWithoutEndTagKeepsTagText",
                    CrawlTags,
                    "<a href=a.html>text",
                    {{"http://h/d/a.html", "<A>"}}},
        ExtractCase{"NewAnchorClosesNothing",
                    CrawlTags,
                    "<a href=a.html>one<a href=b.html>two</a> three</a>",
                    {{"http://h/d/a.html", "<A>"}, {"http://h/d/b.html", "two"}}},
        ExtractCase{"ScriptTextNotInAnchor",
                    CrawlTags,
                    "<a href=a.html>x<script>y</script>z</a>",
                    {{"http://h/d/a.html", "x z"}}},
        ExtractCase{"EmptyHrefIsTheDocument",
                    CrawlTags,
                    "<a href=\"\">here</a>",
                    {{"http://h/d/p.html", "here"}}},
        ExtractCase{"FragmentOnlyIsTheDocument",
                    CrawlTags,
                    "<img src=m.gif usemap=#map>",
                    {{"http://h/d/m.gif", "<IMG>"}, {"http://h/d/p.html", "<IMG>"}}},
        ExtractCase{"AbsoluteKeepsFragmentRelativeLosesIt",
                    CrawlTags,
                    "<a href=\"http://h/d/x.html#f\">1</a><a href=\"x.html#f\">2</a>",
                    {{"http://h/d/x.html", "2"}, {"http://h/d/x.html#f", "1"}}},
        ExtractCase{"BaseForLaterLinksOnlyWhateverTheTags",
                    CrawlTags,
                    "<img src=a.gif><base href=\"http://o/e/\"><img src=b.gif>",
                    {{"http://h/d/a.gif", "<IMG>"}, {"http://o/e/b.gif", "<IMG>"}}},
        ExtractCase{"RobotsNoIndexEmptiesEverything",
                    CrawlTags,
                    "<img src=a.gif><META NAME=Robots CONTENT=\" NoIndex \"><img src=b.gif>",
                    {}},
        ExtractCase{"RobotsWithTwoRulesCountsNot",
                    CrawlTags,
                    "<meta name=robots content=\"noindex,nofollow\"><img src=a.gif>",
                    {{"http://h/d/a.gif", "<IMG>"}}},
        ExtractCase{"CrawlTagsOnly",
                    CrawlTags,
                    "<link href=s.css><script src=j.js></script><form action=f.cgi>"
                    "<meta http-equiv=refresh content=\"5;URL=r.html\">"
                    "<param valuetype=ref value=v.swf><input src=in.gif><q cite=q.html>"
                    "<body background=bg.jpg><frame src=f.html><iframe src=i.html>"
                    "<area href=m.html>",
                    {{"http://h/d/bg.jpg", "<BODY>"},
                     {"http://h/d/f.html", "<FRAME>"},
                     {"http://h/d/i.html", "<IFRAME>"},
                     {"http://h/d/m.html", "<AREA>"}}},
        ExtractCase{"EveryTableTag",
                    AllTags,
                    "<head profile=\"p1 p2\"><link href=s.css><form action=f.cgi>"
                    "<input src=in.gif usemap=#m><q cite=q.html><blockquote cite=bq.html>"
                    "<ins cite=ins.html><del cite=del.html><frame longdesc=ld.html>",
                    {{"http://h/d/bq.html", "<BLOCKQUOTE>"},
                     {"http://h/d/del.html", "<DEL>"},
                     {"http://h/d/f.cgi", "<FORM>"},
                     {"http://h/d/in.gif", "<INPUT>"},
                     {"http://h/d/ins.html", "<INS>"},
                     {"http://h/d/ld.html", "<FRAME>"},
                     {"http://h/d/p.html", "<INPUT>"},
                     {"http://h/d/p1", "<HEAD>"},
                     {"http://h/d/p2", "<HEAD>"},
                     {"http://h/d/q.html", "<Q>"},
                     {"http://h/d/s.css", "<LINK>"}}},
        ExtractCase{"RefreshTarget",
                    AllTags,
                    "<meta http-equiv=\"Refresh\" content=\"5; URL=r.html\">",
                    {{"http://h/d/r.html", "<META>"}}},
        ExtractCase{"RefreshWithoutEqualsIsTheContent",
                    AllTags,
                    "<meta http-equiv=refresh content=5>",
                    {{"http://h/d/5", "<META>"}}},
        ExtractCase{"RefreshQuotesStay",
                    AllTags,
                    "<meta http-equiv=refresh content=\"0;url='q.html'\">",
                    {{"http://h/d/'q.html'", "<META>"}}},
        ExtractCase{"ParamLosesItsScheme",
                    AllTags,
                    "<param name=movie valuetype=REF value=\"ftp://other/m.swf\">",
                    {{"http://other/m.swf", "<PARAM>"}}},
        ExtractCase{"ParamNotRef", AllTags, "<param valuetype=data value=\"m.swf\">", {}},
        ExtractCase{"AppletCodeBase",
                    AllTags,
                    "<applet codebase=cls code=Main.class archive=\"a.jar,b.jar\"></applet>"
                    "<applet code=X.class>",
                    {{"http://h/d/cls/a.jar", "<APPLET>"},
                     {"http://h/d/cls/b.jar", "<APPLET>"},
                     {"http://h/d/cls/Main.class", "<APPLET>"},
                     {"http://h/d/X.class", "<APPLET>"}}},
        ExtractCase{"ObjectCodeBase",
                    AllTags,
                    "<object codebase=\"http://c/o/\" classid=k.cls data=d.bin "
                    "archive=\"e.zip f.zip\" usemap=#m></object>",
                    {{"http://c/o/d.bin", "<OBJECT>"},
                     {"http://c/o/e.zip", "<OBJECT>"},
                     {"http://c/o/f.zip", "<OBJECT>"},
                     {"http://c/o/k.cls", "<OBJECT>"},
                     {"http://h/d/p.html", "<OBJECT>"}}},
        ExtractCase{"CodeBasesNestAndAnyEndTagPops",
                    AllTags,
                    "<object codebase=a><object codebase=b/><object data=x></object>"
                    "<object data=y></object></object><object data=z>",
                    {{"http://h/d/a/y", "<OBJECT>"},
                     {"http://h/d/b/x", "<OBJECT>"},
                     {"http://h/d/z", "<OBJECT>"}}},
        ExtractCase{"CodeBaseResolvedAgainstBaseOfItsTime",
                    AllTags,
                    "<object codebase=c><base href=\"http://o/\"><object data=x>",
                    {{"http://h/d/c/x", "<OBJECT>"}}},
        ExtractCase{"ListPieces",
                    AllTags,
                    "<applet archive=\"a.jar,,b.jar,\"><head profile=\"\">",
                    {{"http://h/d/a.jar", "<APPLET>"},
                     {"http://h/d/b.jar", "<APPLET>"},
                     {"http://h/d/p.html", "<HEAD>"}}}));

// Guards the comparison that merges links: it must treat capital and small letters alike without
// also merging addresses that differ in some other way.
TEST(HtmlParserTest, CollationTellsApartWhatIsNotLetterCase) {
  THtmlParser parser;
  parser.SetAbsoluteLinks(false);
  // Seven pictures make six links. The two forms of é merge, the three invalid bytes stay apart
  // from each other, and the name with the control character stays apart from the one without it.
  parser.SetHtml(
      "<img src=\"\xC3\xA9.gif\"><img src=\"\xC3\x89.gif\">"                // é and É: one link
      "<img src=\"\xE9.gif\"><img src=\"\xC9.gif\"><img src=\"\xFF.gif\">"  // invalid UTF-8
      "<img src=\"a\x01.gif\"><img src=\"a.gif\">");  // a character the collation ignores
  std::vector<std::string> urls;
  for (const auto& [url, tag] : ReadLinks(parser)) urls.push_back(url);
  EXPECT_EQ(urls.size(), 6u);
  // When two forms merge, the one met first is kept, here the small letter.
  EXPECT_NE(std::find(urls.begin(), urls.end(), "\xC3\xA9.gif"), urls.end());
  EXPECT_EQ(std::find(urls.begin(), urls.end(), "\xC3\x89.gif"), urls.end());
}

// The page's address, a codebase and a base tag are all present, and none of them may have an
// effect while resolving is off.
TEST(HtmlParserTest, WithoutResolutionLinksStayAsWritten) {
  THtmlParser parser;
  parser.SetAbsoluteLinks(false);
  parser.SetBaseUrl(PageUrl);
  parser.SetHtml(
      "<object codebase=cb data=\" d\r\n.bin\"></object><base href=http://o/><a href=\"\">x</a>");
  // The value is still trimmed and loses its line breaks, so " d\r\n.bin" becomes "d.bin". The
  // empty href stays empty instead of turning into the page's address.
  EXPECT_EQ(ReadLinks(parser), (Links{{"", "x"}, {"d.bin", "<OBJECT>"}}));
}

// Positions: a tag is at 0, 16 and 32 ("<img src=a.gif> " is 16 bytes).
TEST(HtmlParserTest, PositionWindow) {
  // The third tag is a refresh, whose target behaves differently from the pictures when the window
  // starts late.
  const std::string page =
      "<img src=a.gif> <img src=b.gif> <meta http-equiv=refresh content=0;url=r.html> "
      "<img src=c.gif>";
  // The tag fills positions 0 to 14. A start of 14 leaves it out, while a start of 13, still
  // before its ">", lets it in.
  const std::size_t afterA = 14;  // on the ">" of the first tag
  struct Window {
    std::size_t Start;
    std::size_t End;
    std::vector<std::string> Expected;
  };
  // After the first tag the text goes on at position 15, so an end of 16 still lets the second tag
  // in and an end of 15 does not. The refresh target is listed even when the start is at the end
  // of the page, so a late start does not hold it back.
  const Window windows[] = {
      {0, THtmlParser::NoEndPos, {"a.gif", "b.gif", "c.gif", "r.html"}},
      {afterA, THtmlParser::NoEndPos, {"b.gif", "c.gif", "r.html"}},
      {afterA - 1, THtmlParser::NoEndPos, {"a.gif", "b.gif", "c.gif", "r.html"}},
      {0, 15, {"a.gif"}},
      {0, 16, {"a.gif", "b.gif"}},
      {0, 17, {"a.gif", "b.gif"}},
      {0, 33, {"a.gif", "b.gif", "r.html"}},
      {page.size(), THtmlParser::NoEndPos, {"r.html"}},
      {0, 0, {}},
  };
  THtmlParser parser;
  parser.SetAbsoluteLinks(false);
  for (const Window& window : windows) {
    // The text has to come first: SetHtml() opens the window to the whole page again and would
    // undo positions set before it.
    parser.SetHtml(page);
    parser.SetStartPos(window.Start);
    parser.SetEndPos(window.End);
    std::vector<std::string> urls;
    for (const auto& [url, tag] : ReadLinks(parser)) urls.push_back(url);
    EXPECT_EQ(urls, window.Expected) << "start " << window.Start << " end " << window.End;
  }
}

// Changes one setting after another without giving the text again. Each read has to reflect the
// latest setting, so a result kept from an earlier scan must not be returned.
TEST(HtmlParserTest, ReadsScanOnceUntilASettingChanges) {
  THtmlParser parser;
  EXPECT_EQ(parser.LinkCount(), 0);  // never given a text
  parser.SetHtml("<link href=s.css><img src=a.gif>");
  // With the default tag set both the style sheet and the picture count; the next setting drops
  // the style sheet.
  EXPECT_EQ(parser.LinkCount(), 2);
  parser.SetParseTags(TParsableTagSet::FromNumber(CrawlTags));
  EXPECT_EQ(parser.LinkCount(), 1);
  parser.SetBaseUrl("http://h/");
  EXPECT_EQ(parser.LinkUrl(0), "http://h/a.gif");
  parser.SetAbsoluteLinks(false);
  EXPECT_EQ(parser.LinkUrl(0), "a.gif");
  // The text is far shorter than 100 characters, so nothing lies within the window.
  parser.SetStartPos(100);
  EXPECT_EQ(parser.LinkCount(), 0);
  parser.SetHtml(parser.Html());  // widens the window again
  EXPECT_EQ(parser.StartPos(), 0u);
  // One link and not two: the new text resets the window, but the tag set chosen above stays.
  EXPECT_EQ(parser.LinkCount(), 1);
}

TEST(HtmlParserTest, IndexOutsideTheListThrows) {
  THtmlParser parser;
  parser.SetHtml("<img src=a.gif><img src=b.gif>");
  // With two links the valid indexes are 0 and 1. The values tried are one below the range, the
  // first one above it and one far outside.
  for (const int index : {-1, 2, 1000}) {
    try {
      (void)parser.LinkUrl(index);
      // Reached when nothing was thrown. The try block is used instead of EXPECT_THROW because the
      // message is checked as well.
      ADD_FAILURE() << index;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), Format("List index out of bounds (%d)", index));
    }
    EXPECT_THROW((void)parser.LinkTag(index), Exception);
  }
}

// The file's lines are put together anew, so the text in the parser can differ from the bytes on
// disk in its line ends and in its length.
TEST(HtmlParserTest, LoadFromFileJoinsLinesWithCrLfAndStopsAtNul) {
  const test::TempDir dir;
  struct FileCase {
    std::string Bytes;
    std::string Text;
  };
  // CR, LF and CR LF each count as one line end, and the last line gets a CR LF even if the file
  // had none. So "a\n\n\r\r" has four line ends and gives "a" followed by four times CR LF. An
  // empty file stays empty, and so does one that begins with a NUL.
  const FileCase cases[] = {
      {"", ""},
      {"<img src=a.gif>", "<img src=a.gif>\r\n"},
      {"a\rb\nc\r\nd\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"a\n\n\r\r", "a\r\n\r\n\r\n\r\n"},
      {std::string("a\nb\0<img src=x.gif>", 18), "a\r\nb\r\n"},
      {std::string("\0a", 2), ""},
  };
  // One parser serves all the cases, so a load also has to replace the whole text of the one
  // before.
  THtmlParser parser;
  for (const FileCase& c : cases) {
    const std::string path = dir / "page.htm";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before it is loaded. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << c.Bytes;
    parser.LoadFromFile(path);
    EXPECT_EQ(parser.Html(), c.Text);
  }
}

TEST(HtmlParserTest, LoadFromMissingFileKeepsTextAndResults) {
  THtmlParser parser;
  parser.SetHtml("<img src=a.gif>");
  ASSERT_EQ(parser.LinkCount(), 1);
  // The load fails before it touches the parser: text and links are still the earlier ones.
  EXPECT_THROW(parser.LoadFromFile("/nonexistent/page.htm"), Exception);
  EXPECT_EQ(parser.Html(), "<img src=a.gif>");
  EXPECT_EQ(parser.LinkCount(), 1);
}

// A file far larger than any page (a video linked as a page) is a page
// without links: the crawl goes on, nothing is read of it.
TEST(HtmlParserTest, OversizedPageHasNoLinks) {
  const test::TempDir dir;
  const std::string path = dir / "page.htm";
  // Writes two links and then stretches the file to the wanted size, which fills the rest with NUL
  // bytes. The stream is closed by the end of its statement, so truncate() works on the finished
  // file.
  const auto writePage = [&](off_t size) {
    std::ofstream(path, std::ios::binary) << "<img src=a.gif><a href=b.html>b</a>";
    ASSERT_EQ(truncate(path.c_str(), size), 0);  // sparse: no disk used
  };
  THtmlParser parser;
  // Gives the parser a link to lose: the oversized file must replace the old page with an empty
  // one, not leave its links standing.
  parser.SetHtml("<img src=previous.gif>");
  ASSERT_EQ(parser.LinkCount(), 1);
  writePage(off_t{64} << 20);
  // Too large a file is not an error, unlike a missing one, which throws.
  EXPECT_NO_THROW(parser.LoadFromFile(path));
  EXPECT_EQ(parser.LinkCount(), 0);
  EXPECT_EQ(parser.Html(), "");
  // At the cap it is still a page (the text ends at the first NUL byte).
  for (const auto& [size, links] :
       {std::pair{off_t{THtmlParser::PageFileMax}, 2}, {off_t{THtmlParser::PageFileMax} + 1, 0}}) {
    writePage(size);
    parser.LoadFromFile(path);
    // At exactly PageFileMax bytes both links are found; a single byte more and the file counts as
    // empty.
    EXPECT_EQ(parser.LinkCount(), links) << size;
  }
}

// Returns the piece written the given number of times in a row; zero times gives an empty text.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  // Reserved in one go because some of the texts run to several megabytes.
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Hostile pages finish, with what came before the trouble recorded. (The
// benchmark runs the large sizes; these stay quick under the sanitizers.)
TEST(HtmlParserTest, BadInputFinishes) {
  // Follows something left open in the page. If the parser resumed too early, late.gif would
  // appear and raise the count by one.
  const std::string tail = Repeat("<img src=late.gif>", 50'000);
  std::string nested;
  // Each object has a codebase of its own, so the same "d" becomes a different address 5,000
  // times. After as many end tags it resolves against the page once more, which makes 5,001.
  for (int i = 0; i < 5'000; ++i) nested += "<object codebase=c" + std::to_string(i) + " data=d>";
  nested += Repeat("</object>", 5'000) + "<object data=d>";
  struct BadCase {
    const char* Name;
    std::string Html;
    int Links;
  };
  // The counts are of different addresses, not of tags: the 160,000 lines of LargePage repeat the
  // same two. UnterminatedQuote gives 2, the first picture and one long value that swallows all
  // the rest. In OneTagOfManyAttributes the many "<" belong to the open tag, so the picture after
  // its ">" is still found.
  const BadCase cases[] = {
      {"LargePage", Repeat("<p>Text <a href=\"a.html\">x</a> <img src=\"i.gif\">\r\n", 160'000), 2},
      {"MillionLessThan", std::string(1'000'000, '<'), 0},
      {"OneTagOfManyAttributes", "<x" + Repeat(" <", 300'000) + "><img src=a.gif>", 1},
      {"ManyOccurrencesOfOneAttribute", "<img" + Repeat(" src=a.gif", 100'000) + ">", 1},
      {"UnterminatedComment", "<img src=a.gif><!--" + tail, 1},
      {"UnterminatedScript", "<img src=a.gif><script>" + tail, 1},
      {"UnterminatedStyle", "<img src=a.gif><style>" + tail, 1},
      {"UnterminatedQuote", "<img src=a.gif><img src=\"" + tail, 2},
      {"NulBytes", Repeat(std::string("<img src=a\0.gif>\0", 17), 50'000), 1},
      {"LineBreaksInValues", Repeat("<img src=\"a\r\n\r\n.gif\"\r\n>", 50'000), 1},
      {"NestedCodeBases", nested, 5'001},
      {"ManyDistinctLinks",
       [] {
         std::string page;
         for (int i = 0; i < 50'000; ++i)
           page += "<a href=p" + std::to_string(i) + ".html>" + "x</a>";
         return page;
       }(),
       50'000},
  };
  for (const BadCase& c : cases) {
    // A new parser for each page, so that trouble with one cannot change the count of the next.
    THtmlParser parser;
    parser.SetBaseUrl(PageUrl);
    parser.SetHtml(c.Html);
    EXPECT_EQ(parser.LinkCount(), c.Links) << c.Name;
  }
}

TEST(HtmlParserTest, LinkTextEdits) {
  // Only the scheme and its colon go. What is left begins with "//", a reference that takes its
  // scheme from the base it is resolved against.
  EXPECT_EQ(StripScheme("http://h/x"), "//h/x");
  EXPECT_EQ(StripScheme("a+b-c.d:x"), "x");
  // An empty text before the colon is no scheme, and neither is one with a slash in it, so both
  // stay whole.
  EXPECT_EQ(StripScheme(":x"), ":x");
  EXPECT_EQ(StripScheme("a/b:x"), "a/b:x");
  EXPECT_EQ(StripScheme("x"), "x");
  EXPECT_EQ(AddSlash("cb"), "cb/");
  EXPECT_EQ(AddSlash("cb/"), "cb/");
  // An empty codebase becomes the root path and does not stay empty.
  EXPECT_EQ(AddSlash(""), "/");
}

// Works on the environment of the whole process, so the three variables are saved first and put
// back at the end.
TEST(HtmlParserTest, CollationLocaleFromEnvironment) {
  struct LocaleCase {
    const char* LcAll;
    const char* Lang;
    std::string Expected;
  };
  // LC_ALL goes before LANG, so "C" there wins over a German LANG. C and POSIX give an empty name,
  // also with a codeset attached. Otherwise the codeset or modifier is cut off: "de_DE.UTF-8"
  // gives "de_DE" and "sv_SE@euro" gives "sv_SE".
  const LocaleCase cases[] = {
      {nullptr, nullptr, ""},   {"C", "de_DE.UTF-8", ""},          {"POSIX", nullptr, ""},
      {nullptr, "C.UTF-8", ""}, {nullptr, "de_DE.UTF-8", "de_DE"}, {"sv_SE@euro", "de_DE", "sv_SE"},
  };
  // Copies the value, since the pointer from getenv() may not survive a later setenv(). The
  // optional keeps a variable that is not set apart from one that is empty.
  const auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  // Also used to set up the cases: no value removes the variable.
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  };
  const auto lcAll = saved("LC_ALL"), lcCollate = saved("LC_COLLATE"), lang = saved("LANG");
  // In the usual order of these variables LC_COLLATE comes between the other two, so a value from
  // the surrounding environment would hide LANG in the cases without LC_ALL.
  unsetenv("LC_COLLATE");
  for (const LocaleCase& c : cases) {
    restore("LC_ALL", c.LcAll ? std::optional<std::string>(c.LcAll) : std::nullopt);
    restore("LANG", c.Lang ? std::optional<std::string>(c.Lang) : std::nullopt);
    // A failed EXPECT does not leave the test, so the variables are put back even when a case
    // fails.
    EXPECT_EQ(CollationLocale(), c.Expected);
  }
  restore("LC_ALL", lcAll);
  restore("LC_COLLATE", lcCollate);
  restore("LANG", lang);
}

}  // namespace
}  // namespace pictaro

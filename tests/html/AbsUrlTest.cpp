#include <gtest/gtest.h>

#include <string>

#include "html/AbsUrl.h"
#include "tests/html/ExactBuffer.h"

namespace pictaro {
namespace {

using test::ExactBuffer;

struct ResolveCase {
  std::string Ref;
  std::string Base;
  std::string Expected;
};

std::string Resolve(const ResolveCase& c) {
  const ExactBuffer ref(c.Ref);
  const ExactBuffer base(c.Base);
  return AbsoluteUrl(ref.View(), base.View());
}

// The example references of RFC 1808 (sections 5.1 and 5.2) against its base,
// with the results this resolver gives: fragments dropped, paths always rooted.
constexpr const char* RfcBase = "http://a/b/c/d;p?q#f";

const ResolveCase RfcCases[] = {
    {"g:h", RfcBase, "g:h"},
    {"g", RfcBase, "http://a/b/c/g"},
    {"./g", RfcBase, "http://a/b/c/g"},
    {"g/", RfcBase, "http://a/b/c/g/"},
    {"/g", RfcBase, "http://a/g"},
    {"//g", RfcBase, "http://g/"},
    {"?y", RfcBase, "http://a/b/c/d;p?y"},
    {"g?y", RfcBase, "http://a/b/c/g?y"},
    {"g?y/./x", RfcBase, "http://a/b/c/g?y/./x"},
    {"#s", RfcBase, "http://a/b/c/d;p?q"},
    {"g#s", RfcBase, "http://a/b/c/g"},
    {"g#s/./x", RfcBase, "http://a/b/c/g"},
    {"g?y#s", RfcBase, "http://a/b/c/g?y"},
    {";x", RfcBase, "http://a/b/c/d;x"},
    {"g;x", RfcBase, "http://a/b/c/g;x"},
    {"g;x?y#s", RfcBase, "http://a/b/c/g;x?y"},
    {".", RfcBase, "http://a/b/c/"},
    {"./", RfcBase, "http://a/b/c/"},
    {"..", RfcBase, "http://a/b/"},
    {"../", RfcBase, "http://a/b/"},
    {"../g", RfcBase, "http://a/b/g"},
    {"../..", RfcBase, "http://a/"},
    {"../../", RfcBase, "http://a/"},
    {"../../g", RfcBase, "http://a/g"},
    {"", RfcBase, "http://a/b/c/d;p?q#f"},
    {"../../../g", RfcBase, "http://a/../g"},
    {"../../../../g", RfcBase, "http://a/../../g"},
    {"/./g", RfcBase, "http://a/./g"},
    {"/../g", RfcBase, "http://a/../g"},
    {"g.", RfcBase, "http://a/b/c/g."},
    {".g", RfcBase, "http://a/b/c/.g"},
    {"g..", RfcBase, "http://a/b/c/g.."},
    {"..g", RfcBase, "http://a/b/c/..g"},
    {"./../g", RfcBase, "http://a/b/g"},
    {"./g/.", RfcBase, "http://a/b/c/g/"},
    {"g/./h", RfcBase, "http://a/b/c/g/h"},
    {"g/../h", RfcBase, "http://a/b/c/h"},
    {"http:g", RfcBase, "http:g"},
    {"http:", RfcBase, "http:"},
};

const ResolveCase EdgeCases[] = {
    // An empty base gives the reference back as it is.
    {"g", "", "g"},
    {"  ../x  ", "", "  ../x  "},
    {"", "", ""},
    // An empty reference gives the base back as it is; a blank one is resolved.
    {"", "  http://a/b#f  ", "  http://a/b#f  "},
    {"   ", RfcBase, "http://a/b/c/d;p?q"},
    // Blanks around reference and base are ignored otherwise.
    {" \tg\r\n", "  http://a/b/c  ", "http://a/b/g"},
    // Any scheme, even one letter, makes the reference absolute: returned as it is.
    {"  javascript:alert(1)  ", RfcBase, "  javascript:alert(1)  "},
    {"mailto:joe@example.com", RfcBase, "mailto:joe@example.com"},
    {"C:\\pictures\\x.gif", RfcBase, "C:\\pictures\\x.gif"},
    {"HTTPS://other/x/../y", RfcBase, "HTTPS://other/x/../y"},
    // A text before the first ":" that is not a scheme makes no scheme.
    {"/x:y", RfcBase, "http://a/x:y"},
    {"a/b:c", RfcBase, "http://a/b/c/a/b:c"},
    {":x", RfcBase, "http://a/b/c/:x"},
    {"a_b:c", RfcBase, "http://a/b/c/a_b:c"},
    // A net location takes only the base's scheme; its path stays as written.
    {"//h/x/../y", RfcBase, "http://h/x/../y"},
    // The net location runs to the next "/", so a query right after it belongs to it.
    {"//h?q", RfcBase, "http://h?q/"},
    // Empty segments count as segments.
    {"a//../b", "http://h/", "http://h/a/b"},
    {"a//..", "http://h/", "http://h/a/"},
    {"x/./../y", "http://h/d/", "http://h/d/y"},
    {"../../x/../y", "http://h/a/b/c", "http://h/y"},
    {".././.././../g", "http://h/a/b/c", "http://h/../g"},
    {"a/b/../../..", "http://h/", "http://h/"},
    // A base path without "/".
    {"x", "http://h", "http://h/x"},
    {"..", "http://h", "http://h/.."},
    {".", "http://h", "http://h/"},
    {"?q", "http://h", "http://h/?q"},
    // Bases without a scheme or net location still give a rooted path.
    {"x.gif", "/dir/page.html", "/dir/x.gif"},
    {"x.gif", "page.html", "/x.gif"},
    {"../x", "news:a/b", "news:/x"},
    // Parameters and queries of the base.
    {";x", "http://h/d;p?q", "http://h/d;x"},
    {";x?y", "http://h/d;p?q", "http://h/d;x?y"},
    {"?y", "http://h/d?q", "http://h/d?y"},
    {"#f", "http://h/d;p?q", "http://h/d;p?q"},
    {"g", "http://h/d/e;p?q#f", "http://h/d/g"},
    // Bytes that are not text.
    {std::string("x\0\xFFy", 4), "http://h/", std::string("http://h/x\0\xFFy", 13)},
};

class AbsoluteUrlTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(AbsoluteUrlTest, ResolvesAgainstTheBase) {
  EXPECT_EQ(Resolve(GetParam()), GetParam().Expected)
      << "ref \"" << GetParam().Ref << "\" base \"" << GetParam().Base << "\"";
}

INSTANTIATE_TEST_SUITE_P(Rfc1808, AbsoluteUrlTest, testing::ValuesIn(RfcCases));
INSTANTIATE_TEST_SUITE_P(Edges, AbsoluteUrlTest, testing::ValuesIn(EdgeCases));

struct SplitCase {
  std::string Url;
  TParsedUrl Expected;
};

const SplitCase SplitCases[] = {
    // url: fragment, scheme, net location, query, parameters, path
    {"", {"", "", "", "", "", ""}},
    {"  http://a/b/c/d;p?q#f  ", {"f", "http", "a", "q", "p", "/b/c/d"}},
    {"//net", {"", "", "net", "", "", ""}},
    {"c:foo", {"", "c", "", "", "", "foo"}},
    {":x", {"", "", "", "", "", ":x"}},
    {"a;b?c;d#e?f", {"e?f", "", "", "c;d", "b", "a"}},
    {"g#", {"", "", "", "", "", "g"}},
    {"x-1.y+z://h:8/p", {"", "x-1.y+z", "h:8", "", "", "/p"}},
    {"/a:b//c", {"", "", "", "", "", "/a:b//c"}},
};

TEST(ParseUrlTest, SplitsIntoSixComponents) {
  for (const SplitCase& c : SplitCases) {
    const ExactBuffer url(c.Url);
    const TParsedUrl parts = ParseUrl(url.View());
    SCOPED_TRACE(c.Url);
    EXPECT_EQ(parts.Fragment, c.Expected.Fragment);
    EXPECT_EQ(parts.Scheme, c.Expected.Scheme);
    EXPECT_EQ(parts.NetLoc, c.Expected.NetLoc);
    EXPECT_EQ(parts.Query, c.Expected.Query);
    EXPECT_EQ(parts.Params, c.Expected.Params);
    EXPECT_EQ(parts.Path, c.Expected.Path);
  }
}

TEST(LastSegmentTest, IsTheTextAfterTheLastSlash) {
  EXPECT_EQ(LastSegment("/a/b.gif"), "b.gif");
  EXPECT_EQ(LastSegment("b.gif"), "b.gif");
  EXPECT_EQ(LastSegment("/a/"), "");
  EXPECT_EQ(LastSegment(""), "");
}

// Long paths of dot segments are resolved in time linear in their length.
TEST(AbsoluteUrlTest, LargeInputsAreHandled) {
  std::string climbs;
  std::string steps;
  std::string dots;
  for (int i = 0; i < (1 << 17); ++i) {
    climbs += "../";
    steps += "a/";
    dots += "./";
  }
  EXPECT_EQ(AbsoluteUrl(steps + climbs + "x", "http://h/"), "http://h/x");
  EXPECT_EQ(AbsoluteUrl(dots + "x", "http://h/d/"), "http://h/d/x");
  EXPECT_EQ(AbsoluteUrl(climbs + "x", "http://h/").size(), climbs.size() + 10);
  const std::string percents(1 << 20, '%');
  EXPECT_EQ(AbsoluteUrl(percents, "http://h/").size(), percents.size() + 9);
}

}  // namespace
}  // namespace pictaro

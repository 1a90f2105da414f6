/*
 * Checks both halves of a round trip that carries an image tag's HSPACE and VSPACE inside its
 * source address. MarkImageSpacing rewrites HTML, putting "pictaro-space:H,V:" in front of the
 * source, and TakeImageSpacing strips that mark from a source and returns the two numbers. The
 * first is run over a table of named cases; the second is called directly, because it also changes
 * the string it is given.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/ImageSpacing.h"

namespace pictaro::gui {
namespace {

// Name becomes the suffix of the test's name, so it must be unique and hold only letters, digits
// and underscores. Where no mark is due, Marked repeats Html.
struct MarkCase {
  const char* Name;
  const char* Html;
  const char* Marked;
};

class MarkImageSpacingTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkImageSpacingTest, MarksTheSourceOfTagsThatAskForSpace) {
  EXPECT_EQ(MarkImageSpacing(GetParam().Html), GetParam().Marked);
}

// The horizontal number comes first whatever the order of the attributes, and a missing one counts
// as 0: vspace 4 alone gives 0,4. Values stop at 100, and " 7px" is read as 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkImageSpacingTest,
    ::testing::Values(
        MarkCase{
            "IndexEntry",
            "<a href=\"file:///p/a b.jpg\"><img src=\"file:///p/a b.jpg\" width=\"64\" "
            "height=\"64\" border=\"0\" VSPACE=\"2\" HSPACE=\"3\" alt=\"a b.jpg (1.0 Kb)\"></a>",
            "<a href=\"file:///p/a b.jpg\"><img src=\"pictaro-space:3,2:file:///p/a b.jpg\" "
            "width=\"64\" height=\"64\" border=\"0\" VSPACE=\"2\" HSPACE=\"3\" alt=\"a b.jpg "
            "(1.0 Kb)\"></a>"},
        MarkCase{"NoSpace", "<img src=a.jpg width=5>", "<img src=a.jpg width=5>"},
        MarkCase{"UnquotedOneSide", "<IMG SRC=a.jpg HSPACE=5>",
                 "<IMG SRC=pictaro-space:5,0:a.jpg HSPACE=5>"},
        MarkCase{"SingleQuotesBlanks", "<img vspace = '4' src = 'a.jpg'>",
                 "<img vspace = '4' src = 'pictaro-space:0,4:a.jpg'>"},
        MarkCase{"FirstSourceCounts", "<img src=a.jpg src=b.jpg hspace=1 hspace=9>",
                 "<img src=pictaro-space:1,0:a.jpg src=b.jpg hspace=1 hspace=9>"},
        MarkCase{"NoSource", "<img hspace=3>", "<img hspace=3>"},
        MarkCase{"InComment", "<!-- <img src=a hspace=3> --><img src=b hspace=1>",
                 "<!-- <img src=a hspace=3> --><img src=pictaro-space:1,0:b hspace=1>"},
        MarkCase{"InScript", "<script>x='<img src=a hspace=3>'</script><img src=b vspace=2>",
                 "<script>x='<img src=a hspace=3>'</script><img src=pictaro-space:0,2:b vspace=2>"},
        MarkCase{"InsideAnotherTagsValue", "<a title=\"<img src=x hspace=3>\">t</a>",
                 "<a title=\"<img src=x hspace=3>\">t</a>"},
        MarkCase{"LargeValueLimited", "<img src=a hspace=99999 vspace=\" 7px\">",
                 "<img src=pictaro-space:100,7:a hspace=99999 vspace=\" 7px\">"},
        MarkCase{"NotANumber", "<img src=a hspace=abc>", "<img src=a hspace=abc>"},
        MarkCase{"OtherTag", "<imgx src=a hspace=3>", "<imgx src=a hspace=3>"},
        MarkCase{"Unterminated", "<img src=\"a.jpg hspace=3", "<img src=\"a.jpg hspace=3"},
        MarkCase{"SelfClosing", "<img src=a hspace=2/>", "<img src=pictaro-space:2,0:a hspace=2/>"},
        MarkCase{"LoneBrackets", "a < b <", "a < b <"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Name); });

TEST(TakeImageSpacingTest, TakesTheMarkOffAndLeavesOtherSourcesAlone) {
  std::string marked = "pictaro-space:3,2:file:///p/a.jpg";
  EXPECT_EQ(TakeImageSpacing(marked), (TImageSpacing{3, 2}));
  EXPECT_EQ(marked, "file:///p/a.jpg");

  // One number, or something that is no number, does not make a mark: the result is zero spacing
  // and the string stays whole.
  for (std::string plain : {"file:///p/a.jpg", "pictaro-space:3:a.jpg", "pictaro-space:3,x:a"}) {
    const std::string before = plain;
    EXPECT_EQ(TakeImageSpacing(plain), TImageSpacing{}) << before;
    EXPECT_EQ(plain, before);
  }

  // Numbers out of range are limited, not refused: 900 becomes MaxImageSpacing, -5 becomes 0, and
  // the mark still comes off.
  std::string tooLarge = "pictaro-space:900,-5:a.jpg";
  EXPECT_EQ(TakeImageSpacing(tooLarge), (TImageSpacing{MaxImageSpacing, 0}));
  EXPECT_EQ(tooLarge, "a.jpg");
}

}  // namespace
}  // namespace pictaro::gui

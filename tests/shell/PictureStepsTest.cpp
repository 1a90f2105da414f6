// Stepping through a project's pictures, and the line that names the picture
// shown.
#include <gtest/gtest.h>

#include "shell/core/PictureSteps.h"

namespace pictaro {
namespace {

using enum TPictureStep;
constexpr auto None = std::nullopt;

// A step stays within 0 and Count - 1, so next from 4 of 5 remains 4. Without a current picture,
// next enters at 0 and previous at the last. An index past the end, such as 7 of 5, also makes
// next start at 0, and with no pictures the result is empty.
TEST(PictureSteps, AStepLeadsToTheNeighbourAndStopsAtEitherEnd) {
  const struct {
    std::size_t Count;
    std::optional<std::size_t> Current;
    TPictureStep Step;
    std::optional<std::size_t> To;
  } cases[] = {
      {5, 2, psNext, 3},        {5, 2, psPrevious, 1},   {5, 2, psFirst, 0},
      {5, 2, psLast, 4},        {5, 4, psNext, 4},       {5, 0, psPrevious, 0},
      {1, 0, psNext, 0},        {1, 0, psPrevious, 0},   {5, None, psNext, 0},
      {5, None, psPrevious, 4}, {5, None, psFirst, 0},   {5, None, psLast, 4},
      {5, 7, psNext, 0},        {0, None, psNext, None}, {0, None, psLast, None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureAfterStep(c.Count, c.Current, c.Step), c.To)
        << c.Count << " " << (c.Current ? std::to_string(*c.Current) : "none") << " "
        << static_cast<int>(c.Step);
  }
}

// The unit is picked from the byte count before rounding, so 1048575, one short of a megabyte,
// reads 1024 KB. KB round to whole numbers: 1535 gives 1, 1536 (exactly 1.5) gives 2.
TEST(PictureSteps, SizesReadAsAPersonSaysThem) {
  const struct {
    std::uint64_t Bytes;
    const char* Text;
  } cases[] = {
      {0, "0 bytes"},       {1023, "1023 bytes"}, {1024, "1 KB"},
      {421888, "412 KB"},   {1535, "1 KB"},       {1536, "2 KB"},
      {1048576, "1.0 MB"},  {4404019, "4.2 MB"},  {12 * 1048576 + 524288, "12.5 MB"},
      {1048575, "1024 KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.Bytes), c.Text) << c.Bytes;
}

TEST(PictureSteps, ThePictureIsNamedWithItsPlaceSizeAndBytes) {
  EXPECT_EQ(DescribePicture(12, 48, "name.jpg", 1920, 1080, 421888),
            "12 of 48 \u2014 name.jpg, 1920 x 1080, 412 KB");
  // A width and height of 0 leave the dimensions out, along with their comma.
  EXPECT_EQ(DescribePicture(1, 1, "show.php.gif", 0, 0, 10),
            "1 of 1 \u2014 show.php.gif, 10 bytes");
}

}  // namespace
}  // namespace pictaro

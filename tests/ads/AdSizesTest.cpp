/*
 * Runs the ad size helpers over tables of inputs with known results. The size tests go both ways,
 * from pixels to a size and from a size to its own pixels, while the others cover the option mask
 * and the left edge of a centred banner. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "ads/AdSizes.h"

namespace pictaro {
namespace {

using enum TAdImageSize;
using enum TAdOption;

struct SizeCase {
  int Width;
  int Height;
  TAdImageSize Size;
};

TEST(AdSizes, WidthAndHeightChooseTheSize) {
  // The pairs sit on both sides of the limits. Widths 104 to 134 are split by height: up to 74
  // gives ADS120x60, 75 to 107 ADS120x90, 108 to 182 ADS125x125, and from 183 ADS120x240.
  const SizeCase cases[] = {
      {500, 100, ADS468x60},   {100, 100, ADS88x31},   {130, 200, ADS120x240},
      {130, 100, ADS120x90},   {0, 0, ads50x200},      {59, 500, ads50x200},
      {60, 10, ads70x70},      {78, 78, ads70x70},     {79, 500, ADS88x31},
      {103, 31, ADS88x31},     {104, 74, ADS120x60},   {134, 74, ADS120x60},
      {104, 75, ADS120x90},    {134, 107, ADS120x90},  {104, 108, ADS125x125},
      {134, 181, ADS125x125},  {134, 182, ADS125x125}, {104, 183, ADS120x240},
      {135, 400, ads150x40},   {191, 40, ads150x40},   {192, 60, ADS234x60},
      {266, 60, ADS234x60},    {267, 60, ads300x50},   {345, 0, ads300x50},
      {346, 72, ADS392x72},    {429, 72, ADS392x72},   {430, 60, ADS468x60},
      {5000, 5000, ADS468x60},
  };
  for (const SizeCase& c : cases)
    EXPECT_EQ(AdImageSizeFor(c.Width, c.Height), c.Size) << c.Width << " x " << c.Height;
}

TEST(AdSizes, EverySizeKeepsItself) {
  // The cast relies on the enumerators being numbered from 0 without gaps.
  for (int ordinal = 0; ordinal < AdImageSizeCount; ++ordinal) {
    const auto size = static_cast<TAdImageSize>(ordinal);
    EXPECT_EQ(AdImageSizeFor(PixelsOf(size).Width, PixelsOf(size).Height), size) << ordinal;
  }
  EXPECT_EQ(PixelsOf(ADS468x60), (TAdPixels{468, 60}));
  EXPECT_EQ(PixelsOf(ADS120x240), (TAdPixels{120, 240}));
}

TEST(AdSizes, OptionsAndTheirMask) {
  struct Case {
    TAdOptionSet Options;
    std::uint32_t Mask;
    TAdOptionSet ReadBack;
  };
  // A full mask reads back as adoAll together with the three single options, so ReadBack can hold
  // more than Options.
  const TAdOptionSet all{adoNoConnect, adoNoDialOnDemand, adoDelayedStartup, adoAll};
  // adoNoDialOnDemand alone is 2 and the other two together are 5, hence 7 for all three.
  const Case cases[] = {
      {{}, 0, {}},
      {{adoAll}, 0xFFFFFFFFu, all},
      {{adoNoConnect, adoAll}, 0xFFFFFFFFu, all},
      {{adoNoConnect, adoDelayedStartup}, 5, {adoNoConnect, adoDelayedStartup}},
      {{adoNoDialOnDemand}, 2, {adoNoDialOnDemand}},
      {{adoNoConnect, adoNoDialOnDemand, adoDelayedStartup},
       7,
       {adoNoConnect, adoNoDialOnDemand, adoDelayedStartup}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionMaskOf(c.Options), c.Mask);
    EXPECT_EQ(OptionsOfMask(c.Mask), c.ReadBack) << c.Mask;
  }
  // Bits the options do not name are kept in the mask but read as nothing.
  EXPECT_EQ(OptionsOfMask(0x8), TAdOptionSet{});
}

TEST(AdSizes, CenterAdTruncatesTowardZero) {
  // The values fit (window + left - banner) / 2: (544 + 72 - 468) / 2 = 74, and 545 gives 74.5,
  // cut to 74.
  EXPECT_EQ(CenterAdLeft(544, 72, 468), 74);
  EXPECT_EQ(CenterAdLeft(545, 72, 468), 74);
  EXPECT_EQ(CenterAdLeft(944, 72, 468), 274);
  // A window narrower than the banner: -2.5 becomes -2, not -3.
  EXPECT_EQ(CenterAdLeft(400, 63, 468), -2);
}

}  // namespace
}  // namespace pictaro

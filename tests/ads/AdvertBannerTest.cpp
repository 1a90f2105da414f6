// The ad library stand-in's house banners: laid out readably at every banner
// size, and painted without a write outside the surface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ads/AdSizes.h"
#include "outside/advert/Banner.h"
#include "outside/advert/Font.h"

namespace advert {
namespace {

using pictaro::AdImageSizeCount;
using pictaro::AdImageSizePixels;

TEST(AdvertFont, GlyphRowsAreAsWideAsTheGlyph) {
  // Covers the printable ASCII codes 32 to 126. A code without a glyph of its own is checked
  // through the glyph that stands in for it, as '~' is by '?'.
  for (char code = ' '; code < 127; ++code) {
    const Glyph& glyph = GlyphOf(code);
    for (int row = 0; row < GlyphRows; ++row)
      EXPECT_EQ(std::strlen(glyph.Rows[row]), static_cast<size_t>(GlyphWidth(glyph)))
          << "'" << glyph.Code << "' row " << row;
  }
  EXPECT_EQ(GlyphOf('~').Code, '?');
  // The letters grow with the scale in full, the gap between them does not: 5 + 1 + 1 = 7 at scale
  // 1, but at scale 4 the letters take 20 and 4 and the gap only 2, so 26 and not 28.
  EXPECT_EQ(TextWidth("Pi", 1), 5 + 1 + 1);
  EXPECT_EQ(TextWidth("Pi", 4), 20 + 2 + 4);
  EXPECT_TRUE(HasDescender("grab"));
  EXPECT_FALSE(HasDescender("Pictaro"));
}

// The ranges are half open, so boxes that only touch do not overlap: for 0 with length 5 and 5
// with length 3, the second test is 5 < 5 and fails.
bool Overlap(int a, int aLength, int b, int bLength) { return a < b + bLength && b < a + aLength; }

// Every banner at every size shows the product's name and one of its lines in
// full, inside the banner, nothing drawn over anything else.
TEST(AdvertBanner, EverySizeShowsTheNameAndALine) {
  for (const HouseBanner& banner : HouseBanners) {
    for (const auto [width, height] : AdImageSizePixels) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + banner.Lines[0]);
      const BannerLayout layout = LayOutBanner(banner, width, height);
      // Fatal on failure, because the code below reads the first two lines by index.
      ASSERT_GE(layout.Lines.size(), 2u);
      EXPECT_TRUE(layout.Lines[0].Title);
      EXPECT_EQ(layout.Lines[0].Text, "Pictaro");
      // The line under the name may be wrapped, so its pieces are joined with single spaces before
      // they are compared with the banner's lines.
      std::string about;
      for (size_t i = 1; i < layout.Lines.size(); ++i)
        about += (i > 1 ? " " : "") + layout.Lines[i].Text;
      EXPECT_TRUE(about == banner.Lines[0] || about == banner.Lines[1] || about == banner.Lines[2])
          << about;
      for (size_t i = 0; i < layout.Lines.size(); ++i) {
        const TextLine& line = layout.Lines[i];
        // One pixel stays free on every side: a line starts at 1 or later and ends at width - 1 or
        // height - 1 at the latest.
        EXPECT_GE(line.X, 1);
        EXPECT_GE(line.Y, 1);
        EXPECT_LE(line.X + LineWidth(line), width - 1) << line.Text;
        EXPECT_LE(line.Y + LineHeight(line), height - 1) << line.Text;
        // The lines must come in order from top to bottom, and none may be drawn larger than the
        // one above it.
        if (i > 0) {
          const TextLine& above = layout.Lines[i - 1];
          EXPECT_LE(above.Y + LineHeight(above), line.Y) << line.Text;
          EXPECT_LE(line.Scale, above.Scale);
        }
        const Box& picture = layout.Picture;
        // A width of 0 means the layout has no picture, so there is nothing to collide with.
        if (picture.Width > 0) {
          EXPECT_FALSE(Overlap(line.X, LineWidth(line), picture.X, picture.Width) &&
                       Overlap(line.Y, LineHeight(line), picture.Y, picture.Height))
              << line.Text;
        }
      }
      // The name stands out from the line about it, except where the banner is
      // too narrow for it to be drawn larger.
      if (width >= 70) {
        EXPECT_GT(layout.Lines[0].Scale, layout.Lines[1].Scale);
      }
    }
  }
}

// A surface inside a larger buffer: a guard band of known pixels on every side.
class GuardedSurface {
 public:
  // The top byte is not 0xff, so an opaque pixel written into the band can never equal the guard
  // value.
  static constexpr std::uint32_t Guard = 0x5a5a5a5au;
  static constexpr int Band = 3;

  // The whole buffer starts as guard pixels and then the inside is cleared to 0. A 10 x 10 surface
  // gets a stride of 16 pixels and a buffer of 256. FBuffer's size uses FStride, so FStride must
  // stay declared before it.
  GuardedSurface(int width, int height)
      : FWidth(width),
        FHeight(height),
        FStride(width + 2 * Band),
        FBuffer(static_cast<size_t>(FStride) * (height + 2 * Band), Guard) {
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) At(column, row) = 0;
  }

  // The surface points into FBuffer and is valid only as long as this object. Its stride is in
  // bytes and longer than a row, 64 against 40 for a width of 10, so a painter that ignored it
  // would write into the band.
  TAdSurface Surface() {
    return {&At(0, 0), FWidth, FHeight, static_cast<std::int32_t>(FStride * sizeof(std::uint32_t))};
  }
  // Coordinates count from the inside's top left corner and may reach Band pixels beyond each
  // edge: At(-3, -3) is the buffer's first element.
  std::uint32_t& At(int column, int row) {
    return FBuffer[static_cast<size_t>(row + Band) * FStride + column + Band];
  }
  int GuardsChanged() {
    int changed = 0;
    for (int row = -Band; row < FHeight + Band; ++row)
      for (int column = -Band; column < FWidth + Band; ++column) {
        const bool inside = row >= 0 && row < FHeight && column >= 0 && column < FWidth;
        if (!inside && At(column, row) != Guard) ++changed;
      }
    return changed;
  }
  // Takes the colour without alpha and counts only opaque pixels of exactly that colour.
  int Count(std::uint32_t rgb) {
    int count = 0;
    for (int row = 0; row < FHeight; ++row)
      for (int column = 0; column < FWidth; ++column)
        count += At(column, row) == (0xff000000u | rgb);
    return count;
  }
  // Looks at the alpha byte alone. The inside starts at 0, so an alpha of 0xff shows that the
  // pixel was written.
  int Painted() {
    int painted = 0;
    for (int row = 0; row < FHeight; ++row)
      for (int column = 0; column < FWidth; ++column) painted += (At(column, row) >> 24) == 0xff;
    return painted;
  }

 private:
  int FWidth;
  int FHeight;
  int FStride;
  std::vector<std::uint32_t> FBuffer;
};

TEST(AdvertBanner, PaintsEveryPixelOfTheSurfaceAndNothingElse) {
  // Sizes outside the table are added, down to 1 x 1, because a surface must be filled even where
  // no text could fit.
  std::vector<pictaro::TAdPixels> sizes(AdImageSizePixels.begin(), AdImageSizePixels.end());
  for (const pictaro::TAdPixels odd :
       {pictaro::TAdPixels{1, 1}, {2, 300}, {700, 3}, {21, 21}, {40, 19}, {1000, 400}})
    sizes.push_back(odd);
  for (const HouseBanner& banner : HouseBanners) {
    for (const auto& [width, height] : sizes) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
      GuardedSurface guarded(width, height);
      PaintBanner(guarded.Surface(), banner);
      EXPECT_EQ(guarded.GuardsChanged(), 0);
      EXPECT_EQ(guarded.Painted(), width * height);
    }
  }
}

TEST(AdvertBanner, TheNameIsPaintedAtEverySize) {
  for (const HouseBanner& banner : HouseBanners) {
    for (const auto [width, height] : AdImageSizePixels) {
      GuardedSurface guarded(width, height);
      PaintBanner(guarded.Surface(), banner);
      // More than 49 pixels in the exact ink colour are asked for, so a few stray dots do not pass
      // as text.
      EXPECT_GT(guarded.Count(banner.TitleInk), 7 * 7) << width << "x" << height;
      EXPECT_GT(guarded.Count(banner.LineInk), 7 * 7) << width << "x" << height;
    }
  }
}

TEST(AdvertBanner, UnusableSurfacesAreLeftAlone) {
  GuardedSurface guarded(10, 10);
  TAdSurface surface = guarded.Surface();
  // A row of 10 pixels needs 40 bytes and this stride gives 36.
  surface.Stride = 9 * 4;  // shorter than a row
  PaintBanner(surface, HouseBanners[0]);
  // Each case starts from a fresh surface, so that one field at a time is unusable.
  surface = guarded.Surface();
  surface.Width = 0;
  PaintBanner(surface, HouseBanners[0]);
  surface = guarded.Surface();
  surface.Height = -5;
  PaintBanner(surface, HouseBanners[0]);
  PaintBanner(TAdSurface{nullptr, 10, 10, 40}, HouseBanners[0]);
  EXPECT_EQ(guarded.Painted(), 0);
  EXPECT_EQ(guarded.GuardsChanged(), 0);
}

}  // namespace
}  // namespace advert

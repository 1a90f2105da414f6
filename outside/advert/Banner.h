// The house banners of the product and how one is laid out and painted at any
// size: the product's name, the longest line about it that fits, and a small
// picture where there is room for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdvertApi.h"

namespace advert {

struct HouseBanner {
  const char* Title;
  const char* Lines[3];  // one line about the product, longest first
  std::uint32_t Top;     // background colour at the top, 0xRRGGBB
  std::uint32_t Bottom;  // background colour at the bottom
  std::uint32_t TitleInk;
  std::uint32_t LineInk;
  std::uint32_t Shade;  // the title's shadow and the frame
};

inline constexpr int HouseBannerCount = 4;
extern const HouseBanner HouseBanners[HouseBannerCount];

struct Box {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

struct TextLine {
  std::string Text;
  int Scale = 1;  // each font pixel is Scale x Scale pixels
  int X = 0;      // left edge
  int Y = 0;      // top of the glyphs' ascent
  bool Title = false;
};

struct BannerLayout {
  std::vector<TextLine> Lines;  // the title first; empty when nothing fits
  Box Picture;                  // zero width: no picture
};

BannerLayout LayOutBanner(const HouseBanner& banner, int width, int height);

// Width and height of a laid-out line, shadow and bold strokes included.
int LineWidth(const TextLine& line);
int LineHeight(const TextLine& line);

// Paints the banner over the whole surface. Nothing is written outside it; a
// surface without pixels or with a stride shorter than a row is left alone.
void PaintBanner(const TAdSurface& surface, const HouseBanner& banner);

}  // namespace advert

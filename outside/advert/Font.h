// A small built-in bitmap font, so that the library draws its text without
// opening a font file: proportional glyphs 7 pixels high above the baseline and
// 2 below it, drawn at whole multiples of their size.
#pragma once

#include <string_view>

namespace advert {

inline constexpr int GlyphAscent = 7;
inline constexpr int GlyphDescent = 2;
inline constexpr int GlyphRows = GlyphAscent + GlyphDescent;

struct Glyph {
  char Code;
  const char* Rows[GlyphRows];  // '#' for a set pixel; every row as wide as the glyph
};

// The glyph of a character; '?' stands in for characters the font lacks.
const Glyph& GlyphOf(char code);
int GlyphWidth(const Glyph& glyph);

// The blank between two glyphs at a scale: narrower than a scaled pixel column,
// so that a name drawn large still fits a small banner.
constexpr int Tracking(int scale) { return scale - scale / 2; }
// Width of a text at a scale: scaled glyphs with the tracking between them.
int TextWidth(std::string_view text, int scale);
// True when a glyph of the text reaches below the baseline.
bool HasDescender(std::string_view text);

}  // namespace advert

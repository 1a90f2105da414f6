// The space an <img> tag asks for around its picture with HSPACE (left and
// right) and VSPACE (above and below). The rich-text engine drops both
// attributes, so before a page is parsed every <img> tag that asks for space
// gets its source marked with a prefix carrying the two values; the control
// takes the prefix off again when it prepares the parsed page, widens the
// picture's box by the space and decodes the picture inset in that box.
#pragma once

#include <string>
#include <string_view>

namespace pictaro::gui {

struct TImageSpacing {
  int Horizontal = 0;  // pixels left and right of the picture
  int Vertical = 0;    // pixels above and below

  bool operator==(const TImageSpacing&) const = default;
};

// Larger values are taken as this many pixels.
constexpr int MaxImageSpacing = 100;

// The page text with the source of every <img> tag that asks for space
// marked. Everything else, comments included, stays byte for byte.
std::string MarkImageSpacing(std::string_view html);

// Takes the mark off a source (as the parser read it) and returns the space it
// carries; a source without a mark is left as it is and asks for no space.
TImageSpacing TakeImageSpacing(std::string& source);

}  // namespace pictaro::gui

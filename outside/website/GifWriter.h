// Writes a picture of up to 256 colours as a GIF file (GIF89a, one image, LZW
// compressed), the one picture format the drawing library can read but not write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace website {

struct IndexedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;    // Width * Height palette indexes, row by row
  std::vector<std::uint32_t> Palette;  // 0xRRGGBB, at most 256 colours
};

// The GIF file's bytes; empty when the picture is empty or inconsistent.
std::string EncodeGif(const IndexedPicture& picture);

}  // namespace website

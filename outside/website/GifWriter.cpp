#include "outside/website/GifWriter.h"

#include <unordered_map>

namespace website {

namespace {

constexpr int ClearCode = 256;
constexpr int EndCode = 257;
constexpr int FirstCode = 258;
constexpr int MaxCode = 4095;  // codes are at most 12 bits
constexpr int MinCodeSize = 8;

void PutWord(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Codes packed from the lowest bit up, cut into blocks of at most 255 bytes.
class CodeStream {
 public:
  void Put(int code, int bits) {
    FBuffer |= static_cast<std::uint32_t>(code) << FBufferedBits;
    FBufferedBits += bits;
    while (FBufferedBits >= 8) {
      FBytes += static_cast<char>(FBuffer & 0xFF);
      FBuffer >>= 8;
      FBufferedBits -= 8;
    }
  }
  void Finish(std::string& out) {
    if (FBufferedBits > 0) FBytes += static_cast<char>(FBuffer & 0xFF);
    for (std::size_t at = 0; at < FBytes.size(); at += 255) {
      const std::size_t size = std::min<std::size_t>(255, FBytes.size() - at);
      out += static_cast<char>(size);
      out.append(FBytes, at, size);
    }
    out += '\0';
  }

 private:
  std::uint32_t FBuffer = 0;
  int FBufferedBits = 0;
  std::string FBytes;
};

// LZW as GIF readers expect it: the code size grows once the next code to be
// assigned no longer fits, and a full table starts afresh after a clear code.
void CompressPixels(const std::vector<std::uint8_t>& pixels, CodeStream& stream) {
  std::unordered_map<std::uint32_t, int> table;
  int codeSize = MinCodeSize + 1;
  int nextCode = FirstCode;
  auto put = [&](int code) {
    stream.Put(code, codeSize);
    if (nextCode >= (1 << codeSize) && codeSize < 12) ++codeSize;
  };

  stream.Put(ClearCode, codeSize);
  int prefix = pixels[0];
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | pixels[i];
    if (const auto found = table.find(key); found != table.end()) {
      prefix = found->second;
      continue;
    }
    put(prefix);
    if (nextCode >= MaxCode) {
      stream.Put(ClearCode, codeSize);
      table.clear();
      nextCode = FirstCode;
      codeSize = MinCodeSize + 1;
    } else {
      table.emplace(key, nextCode++);
    }
    prefix = pixels[i];
  }
  put(prefix);
  stream.Put(EndCode, codeSize);
}

}  // namespace

std::string EncodeGif(const IndexedPicture& picture) {
  const std::size_t count =
      static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height);
  if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > 0xFFFF ||
      picture.Height > 0xFFFF || picture.Pixels.size() != count || picture.Palette.empty() ||
      picture.Palette.size() > 256)
    return {};
  for (const std::uint8_t index : picture.Pixels) {
    if (index >= picture.Palette.size()) return {};
  }

  std::string out = "GIF89a";
  PutWord(out, picture.Width);
  PutWord(out, picture.Height);
  out += static_cast<char>(0xF7);  // a global table of 256 colours, 8 bits per primary
  out += '\0';                     // background colour
  out += '\0';                     // pixel aspect ratio: none given
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint32_t rgb = i < picture.Palette.size() ? picture.Palette[i] : 0;
    out += static_cast<char>((rgb >> 16) & 0xFF);
    out += static_cast<char>((rgb >> 8) & 0xFF);
    out += static_cast<char>(rgb & 0xFF);
  }
  out += ',';  // image descriptor: the whole screen, no local table, not interlaced
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, picture.Width);
  PutWord(out, picture.Height);
  out += '\0';
  out += static_cast<char>(MinCodeSize);
  CodeStream stream;
  CompressPixels(picture.Pixels, stream);
  stream.Finish(out);
  out += ';';  // trailer
  return out;
}

}  // namespace website

// The page scanner on any bytes and settings: the first bytes choose the tag
// set, resolution, responsive pictures, the position window and the base URL;
// the rest is the page.
// Every link and tag text must be readable, without line breaks in links, and
// reads outside the list must raise the list error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "html/HtmlPars.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t settingsBytes = 9;
  if (size < settingsBytes) return 0;
  const auto byte = [data](std::size_t i) { return static_cast<std::uint32_t>(data[i]); };
  const std::string_view rest(reinterpret_cast<const char*>(data) + settingsBytes,
                              size - settingsBytes);
  const std::size_t baseLength = std::min<std::size_t>(byte(8) % 32, rest.size());

  pictaro::THtmlParser parser;
  parser.SetParseTags(pictaro::TParsableTagSet::FromNumber(byte(0) | byte(1) << 8 | byte(2) << 16));
  parser.SetAbsoluteLinks((byte(3) & 1) == 0);
  parser.SetBaseUrl(rest.substr(0, baseLength));
  parser.SetHtml(std::string(rest.substr(baseLength)));
  parser.SetResponsivePictures((byte(3) & 8) != 0);
  if (byte(3) & 2) parser.SetStartPos(byte(4) | byte(5) << 8);
  if (byte(3) & 4) parser.SetEndPos(byte(6) | byte(7) << 8);

  const int count = parser.LinkCount();
  for (int i = 0; i < count; ++i) {
    if (parser.LinkUrl(i).find_first_of("\r\n") != std::string::npos) std::abort();
    (void)parser.LinkTag(i);
  }
  try {
    (void)parser.LinkUrl(count);
    std::abort();
  } catch (const pictaro::Exception&) {
  }
  return 0;
}

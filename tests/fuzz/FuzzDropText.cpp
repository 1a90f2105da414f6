// The readers of dropped text on any bytes ("TEXT", "UniformResourceLocator",
// "Netscape Image Format"): every address is one trimmed line without NULs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "components/DropFormats.h"
#include "platform/Text.h"

namespace {

void CheckClean(const std::string& text, bool oneLine) {
  if (text.find('\0') != std::string::npos) std::abort();
  if (pictaro::TrimBlanks(text).size() != text.size()) std::abort();
  if (oneLine && text.find_first_of("\r\n") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto copy = std::make_unique<char[]>(size);
  std::copy(data, data + size, copy.get());
  const std::string_view bytes(copy.get(), size);

  for (const std::string& url : pictaro::TextUrls(bytes)) {
    if (url.empty()) std::abort();
    CheckClean(url, true);
  }
  CheckClean(pictaro::CleanText(bytes), false);
  const auto image = pictaro::NetscapeImageText(bytes);
  if (image.has_value() != (size >= 40)) std::abort();
  if (image) CheckClean(*image, false);
  return 0;
}

// The reader of a dragged shortcut's contents on any bytes: an address is the
// value of a line, so it holds no line break and no NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "components/DropFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto copy = std::make_unique<char[]>(size);
  std::copy(data, data + size, copy.get());
  const auto url = pictaro::FileContentsUrl(std::string_view(copy.get(), size));
  if (url && url->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
  return 0;
}

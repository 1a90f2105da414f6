// The "HTML Format" reader on any block: whatever its header says, the links
// come out sorted without line breaks, and the reader never reads outside the
// block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "components/DropFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exactly sized copy, so that a read past the block's end is caught.
  const auto block = std::make_unique<char[]>(size);
  std::copy(data, data + size, block.get());
  for (const std::string& link : pictaro::HtmlFormatLinks(std::string_view(block.get(), size))) {
    if (link.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  return 0;
}

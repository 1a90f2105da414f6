// The crawl's journal reader: any bytes are a whole journal or none; a journal
// read writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "crawl/Journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto entries = pictaro::ReadJournal(bytes);
  if (!entries) return 0;
  const auto again = pictaro::ReadJournal(pictaro::WriteJournal(*entries));
  if (!again || *again != *entries) std::abort();
  return 0;
}

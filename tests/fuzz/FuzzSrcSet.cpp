// The srcset reader on any bytes: every URL it gives is a non-empty piece of
// the list, in order, without white space, neither starting nor ending with a
// comma.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "html/SrcSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  const char* next = list.data();
  pictaro::ForEachSrcSetUrl(list, [&](std::string_view url) {
    if (url.empty() || url.front() == ',' || url.back() == ',') std::abort();
    if (url.data() < next || url.data() + url.size() > list.data() + list.size()) std::abort();
    for (const char c : url) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') std::abort();
    }
    next = url.data() + url.size();
  });
  return 0;
}

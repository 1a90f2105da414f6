// Relative URL resolution on any bytes: the input is a reference and a base
// separated by the first line feed. Never fails; a relative reference takes
// the base's scheme, and the result resolves to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "html/AbsUrl.h"

using pictaro::AbsoluteUrl;
using pictaro::ParseUrl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = bytes.find('\n');
  const std::string_view ref = bytes.substr(0, split);
  const std::string_view base = split == std::string_view::npos ? "" : bytes.substr(split + 1);

  const std::string result = AbsoluteUrl(ref, base);
  if (base.empty() && result != ref) std::abort();
  if (!base.empty() && ref.empty() && result != base) std::abort();

  const std::string_view baseScheme = ParseUrl(base).Scheme;
  const bool relative = !ref.empty() && ParseUrl(ref).Scheme.empty();
  if (!base.empty() && relative && !baseScheme.empty()) {
    if (ParseUrl(result).Scheme != baseScheme) std::abort();
    if (AbsoluteUrl(result, base) != result) std::abort();
  }
  return 0;
}

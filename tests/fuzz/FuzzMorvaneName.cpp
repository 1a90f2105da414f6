// The download manager's delivery name on any LocalFile and address: a name
// is refused (empty) or is one plain component that stays in its folder and
// fits the file system, numbered variants included.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "outside/morvane/Delivery.h"

namespace {

bool IsComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos &&
         name.size() <= 255;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string localFile = input.substr(0, split);
  const std::string url = split == std::string::npos ? std::string() : input.substr(split + 1);

  const std::string name = morvane::SafeLocalName(localFile, "10000001", url);
  bool control = false;
  for (const char c : localFile) control |= static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  if (control != name.empty()) std::abort();
  if (name.empty()) return 0;
  if (!IsComponent(name) || !IsComponent(morvane::NumberedName(name, 9999))) std::abort();
  return 0;
}

// The dropped file list on any block: every name it lists is read back whole,
// without NULs, and listing the names again gives the same names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DropFiles.h"

using namespace pictaro::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto copy = std::make_unique<char[]>(size);
  std::copy(data, data + size, copy.get());
  const HDrop drop(std::string_view(copy.get(), size));

  const unsigned count = DragQueryFileA(drop, DragQueryCount, nullptr, 0);
  std::vector<std::string> names;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned length = DragQueryFileA(drop, i, nullptr, 0);
    std::string name(length + 1, 'x');
    if (DragQueryFileA(drop, i, name.data(), length + 1) != length) std::abort();
    if (name[length] != '\0') std::abort();
    name.resize(length);
    if (name.empty() || name.find('\0') != std::string::npos) std::abort();
    names.push_back(name);
  }
  if (DragQueryFileA(drop, count, nullptr, 0) != 0) std::abort();

  const std::string again = MakeDropFiles(names);
  const HDrop reread(again);
  if (reread.Count() != names.size()) std::abort();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (reread.Name(i) != names[i]) std::abort();
  }
  return 0;
}

// The local web site's request paths: an accepted path is only plain names,
// each of which stays in its folder (no "." or "..", no hidden name, no
// separator, no NUL byte), so a read below the site's folder cannot leave it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "outside/website/SiteFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto parsed = website::ParseSitePath(path);
  if (!parsed) return 0;
  if (path.empty() || path.front() != '/') std::abort();
  for (const std::string& name : parsed->Names) {
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
      std::abort();
  }
  return 0;
}

#include "gallery/Util.h"

#include <sys/stat.h>

#include "platform/Exception.h"
#include "platform/Files.h"

namespace pictaro {

namespace {

constexpr int MaxSuffix = 999;

// Any entry holds the name, whatever it is; a name that cannot even be examined
// is left to the rename to refuse.
bool NameTaken(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string UniqueFileName(const std::string& fileName) {
  if (!NameTaken(fileName)) return fileName;
  const std::string ext = platform::ExtractFileExt(fileName);
  const std::string base = fileName.substr(0, fileName.size() - ext.size());
  for (int n = 1; n <= MaxSuffix; ++n) {
    std::string candidate = base + "(" + std::to_string(n) + ")" + ext;
    if (!NameTaken(candidate)) return candidate;
  }
  throw Exception("Cannot create a unique file name for " + fileName);
}

}  // namespace pictaro

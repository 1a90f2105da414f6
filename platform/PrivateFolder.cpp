/*
 * Creates missing parents with default permissions, then the folder itself with mode 0700.
 */
#include "platform/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/Files.h"

namespace pictaro::platform {

bool MakePrivateFolder(const std::string& path) {
  // An existing folder keeps the mode it has.
  if (DirectoryExists(path)) return true;
  std::error_code ignored;
  std::filesystem::create_directories(ExtractFilePath(ExcludeTrailingDelimiter(path)), ignored);
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace pictaro::platform

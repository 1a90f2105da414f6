/*
 * Builds the path of a project's state file and checks file and folder names, without touching the
 * disk.
 */
#include "projects/ProjectFolder.h"

#include <climits>

#include "platform/Files.h"
#include "platform/Text.h"

namespace pictaro {

bool IsProjectFileName(std::string_view name) { return EqualsIgnoringCase(name, ProjectFileName); }

std::string ProjectFilePath(std::string_view projDir, std::string_view name) {
  std::string path(projDir);
  path += name;
  path += platform::PathDelim;
  path += ProjectFileName;
  return path;
}

bool IsProjectFolderName(std::string_view name) {
  // The empty test must come first, because front() on an empty view is undefined.
  return !name.empty() && name.size() <= NAME_MAX && name.front() != '.' &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace pictaro

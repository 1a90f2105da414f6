// The pictures a project's folder holds: every file but the project file.
#pragma once

#include <set>
#include <string>

#include "platform/Files.h"

namespace pictaro::test {

inline std::set<std::string> PicturesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const platform::DirEntry& entry : platform::ListDirectory(folder)) {
    if (!entry.IsDir && entry.Name != "Project.dat") names.insert(entry.Name);
  }
  return names;
}

}  // namespace pictaro::test

// The pictures a crawl left in a project folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/FileBytes.h"

namespace pictaro::test {

// The files of a folder (names and bytes), hidden ones and Project.dat left out.
inline std::map<std::string, std::string> PicturesIn(const std::string& folder) {
  std::map<std::string, std::string> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name[0] != '.' && name != "Project.dat") pictures[name] = ReadBytes(entry.path());
  }
  return pictures;
}

}  // namespace pictaro::test

// Real pages for the benchmarks: the .html files a documentation package
// installs, found once, in a fixed order so that runs compare.
#pragma once

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pictaro::bench {

inline std::vector<std::filesystem::path> HtmlFilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> pages;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".html" && it->is_regular_file()) pages.push_back(it->path());
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

}  // namespace pictaro::bench

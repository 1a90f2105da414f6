// What the crawl needs to know of the program's settings: where projects and
// delivered pages live, which extensions make a picture or a page, and whether
// https links and responsive pictures are followed. The program keeps one of
// these current as its settings change; the crawl only reads it.
#pragma once

#include <string>
#include <string_view>

#include "platform/Files.h"

namespace pictaro {

struct TCrawlSettings {
  std::string ProjDir;  // the projects directory, ending with the separator
  std::string TempDir;  // where pages are delivered, ending with the separator
  std::string ImgExt;   // comma-separated picture extensions, upper case, no dots
  std::string PageExt;  // the same for web pages
  bool ModernWeb = false;

  // A project's folder, ending with the separator.
  std::string ProjectFolder(std::string_view name) const {
    std::string folder = ProjDir;
    folder += name;
    folder += platform::PathDelim;
    return folder;
  }
};

}  // namespace pictaro

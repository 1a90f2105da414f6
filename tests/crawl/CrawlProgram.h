// The crawl of one run of the program on a program folder, without a window:
// the settings a first start has, the projects listed from the folder, and
// the engine on them. The crawl's tests, its driver and its benchmark share it.
#pragma once

#include <string>
#include <vector>

#include "crawl/Crawl.h"
#include "platform/Files.h"
#include "projects/ProjectFolder.h"
#include "projects/ProjectList.h"

namespace pictaro::test {

struct CrawlProgram {
  CrawlProgram(const std::string& programDir, TJobQueue& jobs) : Crawl(Projects, Settings, jobs) {
    Settings.ProjDir = programDir + "/Projects/";
    Settings.TempDir = programDir + "/Temp/";
    Settings.ImgExt = DefaultImgExt;
    Settings.PageExt = DefaultPageExt;
    platform::ForceDirectories(Settings.ProjDir);
    platform::ForceDirectories(Settings.TempDir);
  }
  CrawlProgram(const CrawlProgram&) = delete;
  CrawlProgram& operator=(const CrawlProgram&) = delete;

  // Lists the projects of the folder anew; a Project.dat that cannot be read
  // is kept in Errors.
  void ListProjects() {
    Projects.Clear();
    Projects.AddFolders(Settings.ProjDir, [this](const std::string& e) { Errors.push_back(e); });
  }

  TProjectList Projects;
  TCrawlSettings Settings;
  TCrawl Crawl;
  std::vector<std::string> Errors;
};

}  // namespace pictaro::test

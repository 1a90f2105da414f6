// A crawl as the program runs it, with the real download manager's queue: the
// program folder, the crawl on it, and what it left in a project folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "crawl/Crawl.h"
#include "jobs/NMJobs.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/crawl/CrawlProgram.h"
#include "tests/crawl/Settled.h"
#include "tests/morvane/Harness.h"

namespace pictaro::test {

// The folder and the queue, made before the crawl that uses them.
struct RealCrawlPlace {
  TempDir Folder;
  TNMJobQueue Jobs;
};

struct RealCrawl : RealCrawlPlace, CrawlProgram {
  explicit RealCrawl(bool modernWeb = false) : CrawlProgram(Folder.Path(), Jobs) {
    Settings.ModernWeb = modernWeb;
    ListProjects();
    Crawl.RecoverProjects();
  }

  // Rounds of pages until every job has finished and every delivered page is
  // processed.
  bool TickUntilSettled(std::chrono::seconds deadline) {
    CrawlWatch watch;
    return morvane::test::Morvane::WaitFor(
        [&] {
          Crawl.ProcessPages();
          return watch.Settled(Projects, Settings, Jobs);
        },
        deadline);
  }
};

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

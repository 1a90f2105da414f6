// A crawl as the program runs it, with the real download manager's queue: the
// program folder, the main window's state over it, the crawl, and what it left
// in a project folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "crawl/Crawl.h"
#include "jobs/NMJobs.h"
#include "shell/core/MainState.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/crawl/Settled.h"
#include "tests/morvane/Harness.h"
#include "tests/shell/RecordingView.h"

namespace pictaro::test {

struct RealCrawl {
  explicit RealCrawl(bool modernWeb = false) {
    State.SetUpFolders();
    State.LoadSettings();
    State.SetModernWeb(modernWeb);
    Crawl.RecoverProjects();
  }

  // Ticks until every job has finished and every delivered page is processed.
  bool TickUntilSettled(std::chrono::seconds deadline) {
    CrawlWatch watch;
    return morvane::test::Morvane::WaitFor(
        [&] {
          Crawl.Timer1Timer();
          return watch.Settled(State, Jobs);
        },
        deadline);
  }

  TempDir Program;
  RecordingView View;
  TMainState State{View, Program.Path(), "pictaro"};
  TNMJobQueue Jobs;
  TCrawl Crawl{State, View, Jobs};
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

// What the window benchmarks start the main window on: a program folder with
// its ad library, a registry and a runtime folder of the benchmark's own, and
// a download manager stand-in (/bin/true) installed with its data folders and
// running, so that start-up asks nothing.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "jobs/NMJobs.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "tests/TempDir.h"

namespace pictaro::bench {

class TBenchInstallation {
 public:
  TBenchInstallation() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", FRuntime.Path().c_str(), 1);
    chmod(FRuntime.Path().c_str(), 0700);
    std::filesystem::copy_file(PICTARO_ADVERT, Program / "advert.dll");
    const std::string nmExe = NM / "morvane";
    std::filesystem::copy_file("/bin/true", nmExe);
    for (const char* folder : {"Data/Jobs", "Data/State", "Data/Partial"}) {
      std::filesystem::create_directories(NM / folder);
    }
    platform::RegWriteString(platform::Hive::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe",
                             "", nmExe);
    FRunning.emplace(NMWindowClass);
  }

  test::TempDir Program;  // the program folder
  test::TempDir NM;       // the download manager's folder

 private:
  test::TempDir FConfig, FRuntime;
  std::optional<platform::WindowClassHolder> FRunning;
};

}  // namespace pictaro::bench

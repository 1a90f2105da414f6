// One tick of the main window's page timer with ten active projects of 400
// links each, every job still running (the progress shown in the list reads job
// states on each tick), and no page delivered: the main thread's time per tick,
// against a bare read of the job states the tick reads.
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "jobs/NMJobs.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "platform/gui/Application.h"
#include "projects/Proj.h"
#include "shell/Main.h"
#include "tests/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Projects = 10;
constexpr int LinksPerProject = 400;

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  pictaro::test::TempDir program, config, runtime, nm;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  chmod(runtime.Path().c_str(), 0700);
  std::filesystem::copy_file(PICTARO_ADVERT, program / "advert.dll");
  const std::string nmExe = nm / "morvane";
  std::filesystem::copy_file("/bin/true", nmExe);
  for (const char* folder : {"Data/Jobs", "Data/State", "Data/Partial"}) {
    std::filesystem::create_directories(nm / folder);
  }
  pictaro::platform::RegWriteString(
      pictaro::platform::Hive::LocalMachine,
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe", "", nmExe);
  pictaro::platform::WindowClassHolder running(pictaro::NMWindowClass);

  std::vector<std::string> jobIds;
  for (int p = 0; p < Projects; ++p) {
    const std::string folder = program / ("Projects/Project " + std::to_string(p));
    std::filesystem::create_directories(folder);
    pictaro::TProj proj;
    proj.MaxPages = 99;
    proj.MaxImages = 300;
    for (int l = 0; l < LinksPerProject; ++l) {
      char id[9];
      std::snprintf(id, sizeof id, "%08X", 0x10000000 + p * LinksPerProject + l);
      proj.Links.AddUrl("http://host/p" + std::to_string(l) + ".jpg").JobId = id;
      std::ofstream(nm / ("Data/State/" + std::string(id) + ".nmc")) << "[STATE]\r\nState=3\r\n";
      jobIds.push_back(id);
    }
    pictaro::SaveProject(proj, folder + "/Project.dat");
  }

  pictaro::gui::TApplication app(argc, argv);
  pictaro::TMainForm form(pictaro::TProgramPlace{program.Path(), "pictaro"});
  form.Timer1->stop();

  constexpr int Ticks = 200;
  double best = 1e12, total = 0;
  for (int i = 0; i < Ticks; ++i) {
    const auto begin = Clock::now();
    form.Timer1Timer();
    const double us = Microseconds(Clock::now() - begin);
    best = std::min(best, us);
    total += us;
  }
  // The peer: reading 64 state files (what one tick's progress reads) directly.
  double bare = 1e12;
  for (int round = 0; round < 20; ++round) {
    const auto begin = Clock::now();
    int sum = 0;
    for (int i = 0; i < 64; ++i) {
      std::ifstream state(nm / ("Data/State/" + jobIds[static_cast<size_t>(i)] + ".nmc"));
      sum += static_cast<int>(state.get());
    }
    bare = std::min(bare, Microseconds(Clock::now() - begin) + sum * 0.0);
  }
  std::printf("main window tick, %d active projects of %d links, every job running\n", Projects,
              LinksPerProject);
  std::printf("  tick                 %8.0f us least, %8.0f us mean (goal: under 5000 us)\n", best,
              total / Ticks);
  std::printf("  bare read of 64 job states %6.0f us   tick/bare %.1fx\n", bare, best / bare);
  return 0;
}

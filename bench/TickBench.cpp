// One tick of the main window's page timer with ten active projects of 400
// links each, every job still running (the progress shown in the list reads job
// states on each tick), and no page delivered: the main thread's time per tick,
// against a bare read of the job states the tick reads. Then the same with a
// quarter of the jobs failed and a project selected whose start page failed
// (the list counts the failed jobs, status panel 1 gives the reason).

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "bench/BenchInstallation.h"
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
  const pictaro::bench::TBenchInstallation installation;
  const pictaro::test::TempDir& program = installation.Program;
  const pictaro::test::TempDir& nm = installation.NM;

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
  // The main thread's time per tick of a window started on the folders as
  // they are now: least and mean, in microseconds.
  const auto measure = [&](bool selectFirst) {
    pictaro::TMainForm form(pictaro::TProgramPlace{program.Path(), "pictaro"});
    form.Timer1->stop();
    if (selectFirst) form.ListView1->setCurrentRow(0);
    constexpr int Ticks = 200;
    double best = 1e12, total = 0;
    for (int i = 0; i < Ticks; ++i) {
      const auto begin = Clock::now();
      form.Timer1Timer();
      const double us = Microseconds(Clock::now() - begin);
      best = std::min(best, us);
      total += us;
    }
    return std::pair{best, total / Ticks};
  };
  const auto [best, mean] = measure(false);

  // A quarter of the jobs failed, the first project's start page among them,
  // with the download manager's log of why.
  for (std::size_t i = 0; i < jobIds.size(); i += 4) {
    std::ofstream(nm / ("Data/State/" + jobIds[i] + ".nmc")) << "[STATE]\r\nState=7\r\n";
  }
  std::ofstream(nm / ("Data/State/" + jobIds[0] + ".nml"))
      << "2026-12-15 10:00:02 failed http://host/p0.jpg (HTTP 404, 0 bytes, 0.01 s): 404 Not "
         "Found\n";
  const auto [failedBest, failedMean] = measure(true);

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
  std::printf("main window tick, %d active projects of %d links\n", Projects, LinksPerProject);
  std::printf(
      "  every job running             %8.0f us least, %8.0f us mean (goal: under 5000 us)\n", best,
      mean);
  std::printf(
      "  a quarter failed, one selected %7.0f us least, %8.0f us mean (goal: under 5000 us)\n",
      failedBest, failedMean);
  std::printf("  bare read of 64 job states %6.0f us   tick/bare %.1fx and %.1fx\n", bare,
              best / bare, failedBest / bare);
  return 0;
}

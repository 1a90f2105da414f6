// Start-up of the main window: from a fresh process to the window shown, with a
// project list of 40 projects, against a bare Qt main window started the same
// way (the part of the time that is Qt's own). Beside them, a Qt main window
// with a menu bar and a status bar and no code of ours: the part of Qt a
// window with text needs before it is shown (the font database, the picture
// formats the menu bar's icon is looked up in). Each figure is the least of
// several runs, each in a child process of its own; the runs of the three
// alternate, so that they meet the same disturbances from other work on the
// machine (more rounds find more quiet moments on a busy one).
//   bench_startup [--rounds N]
#include <sys/wait.h>
#include <unistd.h>

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchInstallation.h"
#include "platform/gui/Application.h"
#include "projects/Proj.h"
#include "shell/Main.h"
#include "tests/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs start in a child process and returns its milliseconds to the first
// exposure of the window it shows.
double TimeInChild(const std::function<QWidget*()>& start) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const auto begin = Clock::now();
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    pictaro::gui::TApplication app(argc, argv);
    QWidget* window = start();
    window->show();
    while (!window->windowHandle() || !window->windowHandle()->isExposed()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    [[maybe_unused]] const ssize_t written = write(channel[1], &ms, sizeof ms);
    _exit(0);
  }
  close(channel[1]);
  double ms = -1;
  [[maybe_unused]] const ssize_t got = read(channel[0], &ms, sizeof ms);
  close(channel[0]);
  waitpid(pid, nullptr, 0);
  return ms;
}

// The least time of each start over runs rounds, the starts run in turn.
std::vector<double> Least(const std::vector<std::function<QWidget*()>>& starts, int runs) {
  std::vector<double> best(starts.size(), 1e9);
  for (int round = 0; round < runs; ++round) {
    for (std::size_t i = 0; i < starts.size(); ++i)
      best[i] = std::min(best[i], TimeInChild(starts[i]));
  }
  return best;
}

// A Qt main window with a menu and a status bar, as the main window has them.
QWidget* WindowWithText() {
  auto* window = new QMainWindow;
  window->menuBar()->addMenu("&File")->addAction("E&xit");
  window->statusBar()->showMessage("Ready");
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_startup [--rounds N]\n");
      return 2;
    }
  }
  // A download manager installed and running, and 40 projects, half of them active.
  const pictaro::bench::TBenchInstallation installation;
  const pictaro::test::TempDir& program = installation.Program;
  for (int i = 0; i < 40; ++i) {
    const std::string folder = program / ("Projects/Project " + std::to_string(i));
    std::filesystem::create_directories(folder);
    if (i % 2) continue;
    pictaro::TProj proj;
    for (int link = 0; link < 400; ++link) {
      proj.Links.AddUrl("http://host/p" + std::to_string(link) + ".jpg").JobId = "10000001";
    }
    pictaro::SaveProject(proj, folder + "/Project.dat");
  }

  const std::vector<double> least =
      Least({[] { return new QMainWindow; }, WindowWithText,
             [&] {
               return new pictaro::TMainForm(pictaro::TProgramPlace{program.Path(), "pictaro"});
             }},
            runs);
  const double bare = least[0];
  const double withText = least[1];
  const double pictaro = least[2];
  std::printf("start-up to the main window shown (least of %d runs)\n", runs);
  std::printf("  bare Qt main window        %8.1f ms\n", bare);
  std::printf("  Qt window, menu and status %8.1f ms   %.2fx the bare window\n", withText,
              withText / bare);
  std::printf("  Pictaro, 40 projects       %8.1f ms   %.2fx the bare window\n", pictaro,
              pictaro / bare);
  return 0;
}

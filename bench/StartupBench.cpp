// Start-up of the main window: from a fresh process to the window shown, with a
// project list of 40 projects, against a bare Qt main window started the same
// way (the part of the time that is Qt's own). Each figure is the least of
// several runs, each in a child process of its own.
#include <sys/wait.h>
#include <unistd.h>

#include <QMainWindow>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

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

double Least(const std::function<QWidget*()>& start, int runs) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, TimeInChild(start));
  return best;
}

}  // namespace

int main() {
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

  constexpr int Runs = 7;
  const double bare = Least([] { return new QMainWindow; }, Runs);
  const double pictaro = Least(
      [&] {
        return new pictaro::TMainForm(pictaro::TProgramPlace{program.Path(), "pictaro"});
      },
      Runs);
  std::printf("start-up to the main window shown (least of %d runs)\n", Runs);
  std::printf("  bare Qt main window        %8.1f ms\n", bare);
  std::printf("  Pictaro, 40 projects       %8.1f ms   %.2fx the bare window\n", pictaro,
              pictaro / bare);
  return 0;
}

// A headless Pictaro for the crawl's tests and benchmarks: the crawl on a
// program folder, ticking like the page timer until the crawl has settled.
// Errors a window would show in its error box go to standard error.
//
//   crawl_driver PROGRAM_DIR [--tick-ms N] [--new NAME URL LEVELS PAGES IMAGES]
//                [--die-after-submits N] [--no-close]
//
// --new creates a project first, as the new-project dialog does; --no-close
// leaves out the close's job completion (Project.dat stays for a look);
// --die-after-submits kills the process right after its N-th job submission.
// Exit status 0 once settled, 1 when the project cannot be created, 2 on wrong
// usage.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "crawl/Crawl.h"
#include "crawl/NewProject.h"
#include "tests/crawl/CrawlProgram.h"
#include "tests/crawl/Settled.h"

namespace {

using namespace pictaro;

void ShowError(const std::string& message) { std::fprintf(stderr, "error: %s\n", message.c_str()); }

// The download manager's queue, killing the process after a given submission:
// the moment between a job's submission and the save of Project.dat.
class DyingQueue : public TNMJobQueue {
 public:
  explicit DyingQueue(long dieAfter) : FLeft(dieAfter) {}
  void Submit(const TNMJob& job) override {
    TNMJobQueue::Submit(job);
    if (FLeft > 0 && --FLeft == 0) raise(SIGKILL);
  }

 private:
  long FLeft;
};

struct Options {
  std::string ProgramDir;
  long TickMs = 3000;
  bool NewProject = false;
  TNewProjectFields Fields;
  long DieAfter = 0;
  bool Close = true;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.ProgramDir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const int left = argc - i - 1;
    if (arg == "--tick-ms" && left >= 1) {
      options.TickMs = std::atol(argv[++i]);
    } else if (arg == "--die-after-submits" && left >= 1) {
      options.DieAfter = std::atol(argv[++i]);
    } else if (arg == "--new" && left >= 5) {
      options.NewProject = true;
      options.Fields.Name = argv[++i];
      options.Fields.Url = argv[++i];
      options.Fields.MaxLevels = std::atoi(argv[++i]);
      options.Fields.MaxPages = std::atoi(argv[++i]);
      options.Fields.MaxImages = std::atoi(argv[++i]);
    } else if (arg == "--no-close") {
      options.Close = false;
    } else {
      return false;
    }
  }
  return options.TickMs > 0;
}

// Runs a step as a handler of the window runs: an error goes to the error box.
template <typename Step>
void Handle(Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(
        "usage: crawl_driver PROGRAM_DIR [--tick-ms N] [--new NAME URL LEVELS PAGES IMAGES]\n"
        "                    [--die-after-submits N] [--no-close]\n",
        stderr);
    return 2;
  }
  DyingQueue jobs(options.DieAfter);
  test::CrawlProgram program(options.ProgramDir, jobs);
  program.ListProjects();
  for (const std::string& error : program.Errors) ShowError(error);
  TCrawl& crawl = program.Crawl;
  Handle([&] { crawl.RecoverProjects(); });
  if (options.NewProject) {
    try {
      CreateProject(program.Projects, program.Settings, options.Fields, jobs);
    } catch (const std::exception& error) {
      ShowError(error.what());
      return 1;
    }
  }
  // Ticks as the page timer does; in between, looks every 0.1 s whether the
  // crawl has settled, so that the run ends when its last file has arrived.
  test::CrawlWatch watch;
  const auto period = std::chrono::milliseconds(options.TickMs);
  auto nextTick = std::chrono::steady_clock::now() + period;
  long ticks = 0;
  for (;;) {
    std::this_thread::sleep_until(
        std::min(nextTick, std::chrono::steady_clock::now() + std::chrono::milliseconds(100)));
    if (std::chrono::steady_clock::now() >= nextTick) {
      Handle([&] { crawl.ProcessPages(); });
      ++ticks;
      nextTick += period;
    }
    if (watch.Settled(program.Projects, program.Settings, jobs)) break;
  }
  if (options.Close) Handle([&] { crawl.CompleteJobs(); });
  std::printf("settled after %ld ticks\n", ticks);
  return 0;
}

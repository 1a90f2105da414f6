// The directory watcher under a burst: another thread creates 1,000 and then
// 10,000 files while the main thread only runs its event loop. File-name
// changes that arrive while a handler runs are coalesced, so a burst gives few
// events; the main thread's CPU time per event is compared with that of a bare
// blocking queued call from a thread (the hand-over's own mechanism).
#include <sys/stat.h>
#include <time.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "components/DirWatch.h"
#include "tests/TempDir.h"

namespace {

double MainThreadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct BurstResult {
  int FileEvents = 0;
  int AllEvents = 0;
  double CpuPerEvent = 0;  // microseconds of the main thread
};

// Runs the event loop until quit or the deadline.
void RunLoop(QEventLoop& loop) {
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  loop.exec();
}

// Keeps the main thread busy, as a handler that does real work would.
void Work(std::chrono::microseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < until) {
  }
}

BurstResult Burst(int files, std::chrono::microseconds handlerWork) {
  pictaro::test::TempDir dir;
  pictaro::TDirWatch watch;
  BurstResult result;
  QEventLoop loop;
  bool markerSeen = false;
  const auto count = [&](pictaro::TDirWatch*) { ++result.AllEvents; };
  watch.OnFileNameChanged = [&](pictaro::TDirWatch*) {
    ++result.FileEvents;
    ++result.AllEvents;
    Work(handlerWork);
  };
  // The marker folder is made after the last file: every file's change has
  // been handed over once its event arrives.
  watch.OnDirNameChanged = [&](pictaro::TDirWatch*) {
    ++result.AllEvents;
    markerSeen = true;
    loop.quit();
  };
  watch.OnAttributesChanged = count;
  watch.OnSizeChanged = count;
  watch.OnLastWriteChanged = count;
  watch.SetPathName(dir.Path());
  watch.SetActive(true);

  const double cpuBefore = MainThreadCpuMicroseconds();
  std::thread writer([&] {
    for (int i = 0; i < files; ++i) {
      std::FILE* file = std::fopen((dir / ("IMG_" + std::to_string(i) + ".jpg")).c_str(), "wb");
      if (file) std::fclose(file);
    }
    mkdir((dir / "marker").c_str(), 0755);
  });
  while (!markerSeen) RunLoop(loop);
  const double cpu = MainThreadCpuMicroseconds() - cpuBefore;
  writer.join();
  watch.SetActive(false);
  result.CpuPerEvent = cpu / result.AllEvents;
  return result;
}

// The peer: calls blocking queued calls from a thread, each waiting for the
// main thread to have run it; the main thread's CPU time per call.
double BareQueuedCall(int calls) {
  QEventLoop loop;
  std::mutex mutex;
  std::condition_variable done;
  int returned = 0;
  const double cpuBefore = MainThreadCpuMicroseconds();
  std::thread caller([&] {
    for (int i = 1; i <= calls; ++i) {
      QMetaObject::invokeMethod(
          &loop,
          [&] {
            {
              std::lock_guard lock(mutex);
              ++returned;
            }
            done.notify_all();
          },
          Qt::QueuedConnection);
      std::unique_lock lock(mutex);
      done.wait(lock, [&] { return returned == i; });
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  RunLoop(loop);
  caller.join();
  return (MainThreadCpuMicroseconds() - cpuBefore) / calls;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The least of three runs: the machine may be busy with other work.
  const double bare = std::min({BareQueuedCall(2000), BareQueuedCall(2000), BareQueuedCall(2000)});
  std::printf("bare blocking queued call: %.2f us of main-thread CPU per call\n", bare);
  for (const int files : {1000, 10000}) {
    const BurstResult burst = Burst(files, std::chrono::microseconds(0));
    std::printf(
        "%5d files in a burst: %d file-name events, %d events in all; %.2f us of main-thread CPU "
        "per event (%.2fx a bare queued call)\n",
        files, burst.FileEvents, burst.AllEvents, burst.CpuPerEvent, burst.CpuPerEvent / bare);
  }
  const BurstResult slow = Burst(10000, std::chrono::milliseconds(1));
  std::printf("10000 files in a burst, file-name handler working 1 ms: %d file-name events\n",
              slow.FileEvents);
  return 0;
}

// The worker of a directory watcher: waits for changes of its folder on a thread
// of its own and hands each change kind to the main thread, one at a time,
// waiting until the handler has returned. Stopping it interrupts whatever it is
// doing, the wait for a change and the wait for the main thread alike, and
// nothing it did before reaches its watcher afterwards.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pictaro {

class TChangeWatch;
class TDirWatch;

class TWaitThread {
 public:
  // generation tells this worker's hand-overs apart from those of the workers
  // that watched before it; the watcher ignores all but its current one.
  TWaitThread(TDirWatch* owner, std::string pathName, bool watchSubtree, std::uint64_t generation);
  ~TWaitThread();  // stops
  TWaitThread(const TWaitThread&) = delete;
  TWaitThread& operator=(const TWaitThread&) = delete;

  // Starts watching before it returns, so that no change made after the
  // activation is missed, then starts the thread; a failure to watch is
  // reported by the thread, as when the watch ends later.
  void Start();
  // Ends the worker at once, without reporting anything; the thread is gone and
  // its descriptors closed when this returns. It never waits for a change.
  void Stop();

 private:
  // What the worker and the queued hand-overs share; a hand-over can outlive the
  // worker in the main thread's queue.
  struct HandOverState {
    std::mutex Mutex;
    std::condition_variable Done;
    std::uint64_t Handed = 0;    // hand-overs posted
    std::uint64_t Returned = 0;  // hand-overs whose handler has returned
    bool Stopped = false;
    void MarkReturned(std::uint64_t ticket);
  };

  void Execute();
  int Watch();  // -1 when stopped, else the error code the watch ended with
  bool HandOver(int index);
  void Finish(int errorCode);

  TDirWatch* const FOwner;
  const std::string FPathName;
  const bool FWatchSubtree;
  const std::uint64_t FGeneration;
  int FWakeFd = -1;
  std::atomic<bool> FStopping{false};
  std::shared_ptr<HandOverState> FState;
  std::unique_ptr<TChangeWatch> FWatch;  // the worker's own once it runs
  int FOpenError = 0;
  std::thread FThread;
};

}  // namespace pictaro

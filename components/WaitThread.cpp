#include "components/WaitThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QMetaObject>
#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "components/ChangeWatch.h"
#include "components/DirWatch.h"

namespace pictaro {

namespace {

constexpr int StoppedExitCode = -1;

}  // namespace

void TWaitThread::HandOverState::MarkReturned(std::uint64_t ticket) {
  {
    std::lock_guard lock(Mutex);
    Returned = ticket;
  }
  Done.notify_all();
}

TWaitThread::TWaitThread(TDirWatch* owner, std::string pathName, bool watchSubtree,
                         std::uint64_t generation)
    : FOwner(owner),
      FPathName(std::move(pathName)),
      FWatchSubtree(watchSubtree),
      FGeneration(generation),
      FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      FState(std::make_shared<HandOverState>()) {
  if (FWakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

TWaitThread::~TWaitThread() {
  Stop();
  close(FWakeFd);
}

void TWaitThread::Start() {
  FWatch = std::make_unique<TChangeWatch>(FStopping);
  FOpenError = FWatch->Open(FPathName);
  if (!FOpenError && FWatchSubtree) FOpenError = FWatch->WatchSubtree();
  FThread = std::thread(&TWaitThread::Execute, this);
}

void TWaitThread::Stop() {
  FStopping.store(true);
  {
    std::lock_guard lock(FState->Mutex);
    FState->Stopped = true;
  }
  FState->Done.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(FWakeFd, &one, sizeof one);
  if (FThread.joinable()) FThread.join();
}

void TWaitThread::Execute() {
  const int errorCode = Watch();
  FWatch.reset();
  if (errorCode != StoppedExitCode) Finish(errorCode);
}

// Waits for changes and hands them over, lowest kind first, until stopped or
// until the watch fails. Changes that arrive while a handler runs are read
// after it has returned and add their kind once to the kinds still to hand over.
int TWaitThread::Watch() {
  if (FOpenError) return FOpenError;
  TChangeWatch& watch = *FWatch;
  unsigned pending = 0;
  for (;;) {
    pollfd fds[] = {{watch.Fd(), POLLIN, 0}, {FWakeFd, POLLIN, 0}};
    if (poll(fds, 2, pending ? 0 : -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (fds[1].revents || FStopping) return StoppedExitCode;
    if (fds[0].revents & POLLIN) {
      if (const int error = watch.ReadChanges(pending)) return error;
    } else if (fds[0].revents) {
      return EIO;
    }
    if (pending) {
      const int index = std::countr_zero(pending);
      pending &= ~(1u << index);
      if (!HandOver(index)) return StoppedExitCode;
    }
  }
}

// Runs the watcher's event on the main thread and waits until it has returned,
// or until the worker is stopped.
bool TWaitThread::HandOver(int index) {
  std::uint64_t ticket;
  {
    std::lock_guard lock(FState->Mutex);
    if (FState->Stopped) return false;
    ticket = ++FState->Handed;
  }
  QMetaObject::invokeMethod(
      FOwner,
      [owner = FOwner, state = FState, generation = FGeneration, index, ticket] {
        // The worker goes on even when the handler throws.
        struct Release {
          HandOverState& State;
          std::uint64_t Ticket;
          ~Release() { State.MarkReturned(Ticket); }
        } release{*state, ticket};
        owner->ChangeNotified(generation, index);
      },
      Qt::QueuedConnection);
  std::unique_lock lock(FState->Mutex);
  FState->Done.wait(lock, [&] { return FState->Stopped || FState->Returned == ticket; });
  return !FState->Stopped;
}

// The watch ended by itself: the watcher learns it on the main thread. The
// descriptors are already closed.
void TWaitThread::Finish(int errorCode) {
  QMetaObject::invokeMethod(
      FOwner,
      [owner = FOwner, generation = FGeneration, errorCode] {
        owner->WorkerEnded(generation, errorCode);
      },
      Qt::QueuedConnection);
}

}  // namespace pictaro

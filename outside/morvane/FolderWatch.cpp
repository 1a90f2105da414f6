/*
 * Turns inotify records from two folders into a short list of job events. The constructor puts
 * both watches on one non-blocking descriptor, and the watch number in each record later tells
 * Read which folder, and so which extension, applies. Read drains the descriptor and merges
 * repeats before returning.
 */
#include "outside/morvane/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

#include "platform/Exception.h"

namespace morvane {

namespace {

// Without IN_CREATE or IN_MODIFY, a new file is reported once its writer closes it, not while half
// written.
constexpr uint32_t Mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch(const Folders& folders) {
  FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FFd >= 0) {
    FJobs = inotify_add_watch(FFd, folders.Jobs.c_str(), Mask);
    FState = inotify_add_watch(FFd, folders.State.c_str(), Mask);
  }
  if (FFd < 0 || FJobs < 0 || FState < 0) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    if (FFd >= 0) close(FFd);
    throw pictaro::Exception("Cannot watch the data folders");
  }
}

FolderWatch::~FolderWatch() { close(FFd); }

std::vector<FolderEvent> FolderWatch::Read() {
  std::vector<FolderEvent> events;
  const auto add = [&](FolderEvent::Kind what, std::string id, bool inPlace) {
    const auto same = std::find_if(events.begin(), events.end(), [&](const FolderEvent& event) {
      return event.What == what && event.Id == id;
    });
    if (same != events.end()) {
      same->WrittenInPlace |= inPlace;
    } else {
      events.push_back({what, std::move(id), inPlace});
    }
  };
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t length = read(FFd, buffer, sizeof buffer);
    // An empty queue makes the non-blocking read return -1, which is the normal way out.
    if (length <= 0) return events;
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // An overflow record carries no name, so it must be noted before the next check skips it.
      if (event->mask & IN_Q_OVERFLOW) add(FolderEvent::Kind::Overflow, {}, false);
      if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
      const bool inJobs = event->wd == FJobs;
      std::string id = JobIdOfFileName(event->name, inJobs ? ".nmj" : ".nmc");
      if (id.empty()) continue;  // temporary files, logs, anything else
      add(inJobs ? FolderEvent::Kind::JobFile : FolderEvent::Kind::StateFile, std::move(id),
          (event->mask & IN_CLOSE_WRITE) != 0);
    }
  }
}

}  // namespace morvane

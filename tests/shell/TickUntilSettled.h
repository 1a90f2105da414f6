// Runs the main window's page timer, as the program's timer does, until the
// crawl of its projects has settled.
#pragma once

#include <chrono>

#include "shell/Main.h"
#include "tests/QtApp.h"
#include "tests/crawl/Settled.h"

namespace pictaro::test {

// False when the crawl has not settled once the deadline has passed.
inline bool TickUntilSettled(TMainForm& form, std::chrono::seconds deadline) {
  CrawlWatch watch;
  const auto until = std::chrono::steady_clock::now() + deadline;
  const auto settled = [&] {
    return watch.Settled(form.State().Projects(), form.State().CrawlSettings(), form.Jobs());
  };
  while (!settled() && std::chrono::steady_clock::now() < until) {
    form.Timer1Timer();
    ProcessUntil([] { return false; }, std::chrono::milliseconds(200));
  }
  return settled();
}

}  // namespace pictaro::test

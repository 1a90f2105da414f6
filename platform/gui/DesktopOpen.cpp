/*
 * Starts the desktop's opener for a target and polls it from the event loop, so the caller does
 * not wait for it to end. A failed start is thrown to the caller; a failed end is shown later.
 */
#include "platform/gui/DesktopOpen.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/Exception.h"
#include "platform/Shell.h"
#include "platform/gui/Dialogs.h"

namespace pictaro::gui {

namespace {

// How often a running opener is looked at.
constexpr int OpenerPollMilliseconds = 200;

void WatchOpener(int process, const std::string& target) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(OpenerPollMilliseconds);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, process, target] {
    const std::optional<bool> opened = platform::OpenerEnded(process);
    if (!opened) return;
    // Stopped before the error box opens: the box's modal loop keeps timers running, and a live
    // poll would ask about the ended process again.
    poll->stop();
    poll->deleteLater();
    if (!*opened)
      ShowErrorBox("Cannot open " + target + ": the desktop has no program that opens it.");
  });
  poll->start();
}

}  // namespace

void OpenForUser(const std::string& target) {
  const int process = platform::ShellOpenWatched(target);
  if (process < 0) {
    throw Exception("Cannot open " + target +
                    ": xdg-open, which opens it with the desktop's program, cannot be started.");
  }
  WatchOpener(process, target);
}

}  // namespace pictaro::gui

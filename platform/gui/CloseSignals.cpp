#include "platform/gui/CloseSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace pictaro::gui {

namespace {

int signalPipe[2] = {-1, -1};

// Async-signal-safe: the first signal is handed to the event loop and puts the
// default action back, so a second signal ends the program at once.
void OnSignal(int signal) {
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGTERM, &fallback, nullptr);
  sigaction(SIGINT, &fallback, nullptr);
}

}  // namespace

void CloseOnSignals(std::function<void()> onClose) {
  if (signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier =
      new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, onClose = std::move(onClose)] {
                     char byte;
                     while (read(signalPipe[0], &byte, 1) > 0) {
                     }
                     notifier->setEnabled(false);
                     onClose();
                   });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace pictaro::gui

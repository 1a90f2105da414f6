#include "platform/gui/Application.h"

#include <QFont>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <exception>
#include <utility>

#include "platform/Exception.h"
#include "platform/gui/Dialogs.h"

namespace pictaro::gui {

// The windows are laid out at fixed positions for a small 8-point sans font; the
// font is asked for by its designed name and falls back to the system's sans.
TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  QFont font("MS Sans Serif", 8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    if (event->type() == QEvent::KeyPress && OnHelp &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
      OnHelp();
      return true;
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportException();
    return false;
  }
}

void ReportException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    ShowErrorBox("Out of memory");
  } catch (const std::exception& e) {
    ShowErrorBox(e.what());
  } catch (...) {
    ShowErrorBox("Unknown error");
  }
}

namespace {

std::function<void()> terminateHandler;
bool terminateRequested = false;
// The loop level of the program's message loop while it runs; 0 before.
int messageLoopLevel = 0;

// Ends the message loop, once no box's own loop runs inside it: an exit asked
// for in a box's loop would only close that box. exit, not quit: quit would
// first close the windows, running their close handlers, and a program asked
// to terminate ends without them.
void ExitOnceTheMessageLoopRuns() {
  if (QThread::currentThread()->loopLevel() > messageLoopLevel) {
    QTimer::singleShot(20, qApp, ExitOnceTheMessageLoopRuns);
    return;
  }
  QCoreApplication::exit(0);
}

}  // namespace

void Terminate() {
  if (terminateHandler) return terminateHandler();
  terminateRequested = true;
  if (messageLoopLevel > 0) QTimer::singleShot(0, qApp, ExitOnceTheMessageLoopRuns);
}

int RunMessageLoop() {
  // A request is answered by the loop it ends.
  if (std::exchange(terminateRequested, false)) return 0;
  messageLoopLevel = QThread::currentThread()->loopLevel() + 1;
  const int code = QApplication::exec();
  messageLoopLevel = 0;
  terminateRequested = false;
  return code;
}

std::function<void()> SetTerminateHandler(std::function<void()> handler) {
  std::swap(terminateHandler, handler);
  return handler;
}

}  // namespace pictaro::gui

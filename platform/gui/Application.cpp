#include "platform/gui/Application.h"

#include <QFont>
#include <QKeyEvent>
#include <QTimer>
#include <exception>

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

}  // namespace

// exit, not quit: quit would first close the windows, running their close
// handlers, and a program asked to terminate ends without them.
void Terminate() {
  if (terminateHandler) return terminateHandler();
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

std::function<void()> SetTerminateHandler(std::function<void()> handler) {
  std::swap(terminateHandler, handler);
  return handler;
}

}  // namespace pictaro::gui

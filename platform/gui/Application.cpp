#include "platform/gui/Application.h"

#include <QKeyEvent>
#include <QTimer>
#include <exception>

#include "platform/Exception.h"
#include "platform/gui/Dialogs.h"

namespace pictaro::gui {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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

// exit, not quit: quit would first close the windows, running their close
// handlers, and a program asked to terminate ends without them.
void Terminate() {
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

}  // namespace pictaro::gui

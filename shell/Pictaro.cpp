// The program: the application, its forms in their order, and the event loop.
#include <QApplication>

#include "platform/gui/Application.h"
#include "platform/gui/CloseSignals.h"
#include "shell/Main.h"
#include "shell/ZoomFrm.h"

int main(int argc, char** argv) {
  pictaro::gui::TApplication application(argc, argv);
  QApplication::setApplicationName("Pictaro");
  QApplication::setApplicationDisplayName("Pictaro");
  QApplication::setDesktopFileName("pictaro");

  pictaro::TMainForm mainForm(pictaro::TProgramPlace::OfExecutable());
  pictaro::TZoomForm zoomForm(mainForm);
  mainForm.SetZoomForm(&zoomForm);

  pictaro::gui::CloseOnSignals([&mainForm] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    mainForm.close();
  });
  mainForm.show();
  return QApplication::exec();
}

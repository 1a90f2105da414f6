// The program: the application, its forms in their order, and the event loop.
#include <QApplication>

#include "platform/gui/Application.h"
#include "platform/gui/CloseSignals.h"
#include "shell/AbtDlg.h"
#include "shell/Main.h"
#include "shell/OptDlg.h"
#include "shell/ProjDlg.h"
#include "shell/ZoomFrm.h"

int main(int argc, char** argv) {
  pictaro::gui::TApplication application(argc, argv);
  QApplication::setApplicationName("Pictaro");
  QApplication::setApplicationDisplayName("Pictaro");
  QApplication::setDesktopFileName("pictaro");

  // The forms in their order: the main window's start-up runs before the others
  // exist and uses none of them.
  pictaro::TMainForm mainForm(pictaro::TProgramPlace::OfExecutable());
  pictaro::TOptionsDialog optionsDialog(&mainForm, mainForm.State());
  pictaro::TZoomForm zoomForm(mainForm);
  pictaro::TProjDialog projDialog(&mainForm, mainForm.State());
  pictaro::TAboutBox aboutBox(&mainForm);
  aboutBox.OnWebSite = [&mainForm] { mainForm.Website1Click(); };
  aboutBox.OnEmailSupport = [&mainForm] { mainForm.Emailsupportcenter1Click(); };
  mainForm.SetForms({&optionsDialog, &zoomForm, &projDialog, &aboutBox});

  pictaro::gui::CloseOnSignals([&mainForm] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    mainForm.close();
  });
  mainForm.show();
  return QApplication::exec();
}

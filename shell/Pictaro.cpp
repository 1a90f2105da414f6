// The program: the application, its forms in their order, and the event loop.
#include <QApplication>

#include "platform/gui/Application.h"
#include "platform/gui/CloseSignals.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/SingleInstance.h"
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

  // One running copy per program folder: a second one would crawl the same
  // projects. It says so, calls the running copy forward and ends.
  const pictaro::TProgramPlace place = pictaro::TProgramPlace::OfExecutable();
  pictaro::gui::TSingleInstance instance(place.Dir);
  if (!instance.First()) {
    pictaro::gui::ShowMessageBox(pictaro::gui::TMsgDlgType::mtInformation,
                                 "Pictaro is already running from " + place.Dir);
    instance.ActivateRunning();
    return 0;
  }

  // The forms in their order: the main window's start-up runs before the others
  // exist and uses none of them.
  pictaro::TMainForm mainForm(place);
  instance.OnActivate = [&mainForm] { mainForm.BringForward(); };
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
  return pictaro::gui::RunMessageLoop();
}

/*
 * Hosts a browser pane made by the main form and filters its keys before the pane handles them.
 * Picture steps go to the main form's state, the fit toggle goes to the browser, and other keys
 * pass on. The main form must outlive this window, which keeps a reference to it.
 */
#include "shell/ZoomFrm.h"

#include <QKeyEvent>
#include <QPushButton>

#include "platform/gui/WebBrowser.h"
#include "shell/Main.h"
#include "shell/PictureKeys.h"

namespace pictaro {

TZoomForm::TZoomForm(TMainForm& mainForm)
    : QDialog(&mainForm, Qt::Window | Qt::FramelessWindowHint), FMainForm(mainForm) {
  setObjectName("ZoomForm");
  Button1 = new QPushButton("&Close", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(7, 6, 47, 19);
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  FormCreate(mainForm);
}

void TZoomForm::FormCreate(TMainForm& mainForm) {
  FBrowser = mainForm.CreateBrowser(this);
  FBrowser->SetPictureViewer(true);
  // Key events arrive at the focus proxy when there is one, so a filter on the browser itself
  // would miss them.
  QWidget* keys = FBrowser->focusProxy() ? FBrowser->focusProxy() : FBrowser;
  keys->installEventFilter(this);
  // The browser is created after the button and would otherwise cover it.
  Button1->raise();
}

bool TZoomForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (const auto step = PictureStepOfKey(key)) {
    FMainForm.State().StepPicture(*step, true);
    return true;
  }
  // Shift is allowed, as some keyboard layouts need it to type 1.
  if (key.key() == Qt::Key_1 && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    FBrowser->SetFitPictures(!FBrowser->FitPictures());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TZoomForm::ShowModal() {
  // Each showing starts with the picture fitted to the screen.
  FBrowser->SetFitPictures(true);
  setWindowState(windowState() | Qt::WindowMaximized);
  exec();
}

void TZoomForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

// At a width of 1920 the 47-wide button moves to x = 1843, leaving 30 pixels on its right.
void TZoomForm::FormResize() { Button1->move(width() - Button1->width() - 30, Button1->y()); }

void TZoomForm::Button1Click() { reject(); }

}  // namespace pictaro

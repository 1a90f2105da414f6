#include "shell/ZoomFrm.h"

#include <QPushButton>

#include "platform/gui/WebBrowser.h"
#include "shell/Main.h"

namespace pictaro {

TZoomForm::TZoomForm(TMainForm& mainForm)
    : QDialog(&mainForm, Qt::Window | Qt::FramelessWindowHint) {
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
  Button1->raise();
}

void TZoomForm::ShowModal() {
  setWindowState(windowState() | Qt::WindowMaximized);
  exec();
}

void TZoomForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TZoomForm::FormResize() { Button1->move(width() - Button1->width() - 30, Button1->y()); }

void TZoomForm::Button1Click() { reject(); }

}  // namespace pictaro

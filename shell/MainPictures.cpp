// Looking at pictures in the main window: the picture pane's keys step through
// the shown project's pictures, and the status bar names the picture shown.
#include <QEvent>
#include <QFile>
#include <QKeyEvent>

#include "platform/gui/PictureDecode.h"
#include "platform/gui/WebBrowser.h"
#include "shell/Main.h"
#include "shell/PictureKeys.h"

namespace pictaro {

namespace {

// The widget of a pane that receives its keys.
QWidget* KeyTarget(gui::TWebBrowser* browser) {
  return browser->focusProxy() ? browser->focusProxy() : browser;
}

}  // namespace

void TMainForm::WatchPictureKeys() {
  if (FPictureBrowser) KeyTarget(FPictureBrowser)->installEventFilter(this);
}

bool TMainForm::PictureKeyPressed(QObject* watched, QEvent* event) {
  if (!FPictureBrowser || watched != KeyTarget(FPictureBrowser)) return false;
  if (event->type() != QEvent::KeyPress) return false;
  const auto step = PictureStepOfKey(*static_cast<QKeyEvent*>(event));
  if (!step) return false;
  FState.StepPicture(*step);
  return true;
}

TMainView::TPictureSize TMainForm::PictureSize(const std::string& path) {
  const QSize size = gui::PictureSize(QFile::decodeName(QByteArray::fromStdString(path)));
  return size.isValid() ? TPictureSize{size.width(), size.height()} : TPictureSize{};
}

}  // namespace pictaro

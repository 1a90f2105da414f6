#include "platform/gui/WebBrowser.h"

#include <QEvent>

#include "platform/gui/TextWebBrowser.h"

namespace pictaro::gui {

TWebBrowser::TWebBrowser(QWidget* parent) : QWidget(parent) {
  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  show();
}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::SetRegisterAsDropTarget(bool value) {
  FRegisterAsDropTarget = value;
  DropTargetChanged();
}

void TWebBrowser::SetPictureViewer(bool value) {
  if (FPictureViewer == value) return;
  FPictureViewer = value;
  PictureLayoutChanged();
}

void TWebBrowser::SetFitPictures(bool value) {
  if (FFitPictures == value) return;
  FFitPictures = value;
  PictureLayoutChanged();
}

bool TWebBrowser::BeforeNavigate(const std::string& url) {
  bool cancel = false;
  if (OnBeforeNavigate) OnBeforeNavigate(url, cancel);
  return !cancel;
}

// The control follows every resize of its parent, as a child aligned to the
// whole client area does.
bool TWebBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

// The text browser is the one engine there is.
TWebBrowser* CreateWebBrowser(QWidget* parent, TBrowserEngine) {
  return new TTextWebBrowser(parent);
}

}  // namespace pictaro::gui

// The browser control built on Qt's rich-text browser: local pages and
// pictures only, pictures decoded in the background at the size they are
// shown, links handed to the before-navigate event instead of being followed
// by the text browser itself.
#pragma once

#include <QTextBrowser>
#include <QUrl>

#include "platform/gui/PictureLoader.h"
#include "platform/gui/WebBrowser.h"

namespace pictaro::gui {

// The text browser that shows the pages: it answers picture requests from
// the picture loader, shows the alternative text of a picture as its tool
// tip, and hands dropped files and links on when it is a drop target.
class TPageView : public QTextBrowser {
 public:
  explicit TPageView(QWidget* parent);

  // Shows doc (made with this view as its parent; the view takes it) with
  // its picture slots; samePage: the current page read again, the scroll
  // position kept.
  void ShowDocument(QTextDocument* doc, std::vector<TPictureSlot> pictureSlots, bool samePage);

  void SetDropNavigates(bool value);
  std::function<void(const QUrl&)> OnDrop;

  TPictureLoader& Loader() { return FLoader; }

  QVariant loadResource(int type, const QUrl& name) override;

 protected:
  bool viewportEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ShowPictures(const TPictureLoader::TReady& ready);

  TPictureLoader FLoader;
  bool FDropNavigates = false;
};

class TTextWebBrowser : public TWebBrowser {
 public:
  explicit TTextWebBrowser(QWidget* parent);

  void Navigate(const std::string& text) override;
  void Refresh() override;
  std::string LocationUrl() const override;

  TPageView* View() { return FView; }

 protected:
  void DropTargetChanged() override;

 private:
  // Raises the before-navigate event for url and, unless cancelled, shows it.
  void Go(const QUrl& url);
  void LinkClicked(const QUrl& link);
  void Load(const QUrl& url, bool samePage);

  TPageView* FView;
  QUrl FLocation = QUrl(QStringLiteral("about:blank"));
};

}  // namespace pictaro::gui

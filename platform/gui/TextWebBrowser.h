// The browser control built on Qt's rich-text browser: local pages and
// pictures only, pictures decoded in the background at the size they are
// shown, links handed to the before-navigate event instead of being followed
// by the text browser itself.
#pragma once

#include <QMimeData>
#include <QTextBrowser>
#include <QUrl>
#include <memory>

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
  // The full-screen viewer's look: black around the page; with fit, no scroll
  // bars (the picture fits).
  void SetViewerLook(bool viewer, bool fit);

  // What a drag started at pos (in the viewport) carries: the file address of
  // the local picture there, as desktops take files; none where there is no
  // such picture.
  std::unique_ptr<QMimeData> PictureDragData(const QPoint& pos);

  TPictureLoader& Loader() { return FLoader; }

  QVariant loadResource(int type, const QUrl& name) override;

 protected:
  bool viewportEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // A local picture can be dragged out to other programs.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void ShowPictures(const TPictureLoader::TReady& ready);
  // The local picture file at pos (in the viewport); empty when none.
  QString PictureFileAt(const QPoint& pos);

  TPictureLoader FLoader;
  bool FDropNavigates = false;
  QPoint FPressedAt;
  QString FPressedPicture;  // the picture a drag would carry
};

class TTextWebBrowser : public TWebBrowser {
 public:
  explicit TTextWebBrowser(QWidget* parent);

  void Navigate(const std::string& text) override;
  void Refresh() override;
  std::string LocationUrl() const override;
  void Prefetch(const std::vector<std::string>& pictures) override;

  TPageView* View() { return FView; }

 protected:
  void DropTargetChanged() override;
  void PictureLayoutChanged() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Raises the before-navigate event for url and, unless cancelled, shows it.
  void Go(const QUrl& url);
  void LinkClicked(const QUrl& link);
  void Load(const QUrl& url, bool samePage);
  // Whether the page shown is a local picture file in a page of our own.
  bool ShowsPicture() const;
  // Fills doc with the viewer's page of a picture, sized for the control.
  void BuildViewerPage(QTextDocument& doc, const QUrl& picture);
  // The box a picture file gets on the page of our own that shows it.
  QSize PictureBoxOf(const QString& path) const;

  TPageView* FView;
  QUrl FLocation = QUrl(QStringLiteral("about:blank"));
  // The pictures last wished for ahead: wished again when the viewer's size,
  // and with it their boxes, changes.
  std::vector<std::string> FWished;
};

}  // namespace pictaro::gui

#include "platform/gui/TextWebBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gui/PageBuilder.h"
#include "platform/gui/PictureDecode.h"

namespace pictaro::gui {

namespace {

const QUrl BlankPage(QStringLiteral("about:blank"));

// What Navigate is given, as an address: "about:blank", a path, or an
// address with its scheme.
QUrl TargetOf(const std::string& text) {
  const QString target = QFile::decodeName(QByteArray::fromStdString(text));
  if (target.isEmpty() || target.compare(BlankPage.toString(), Qt::CaseInsensitive) == 0)
    return BlankPage;
  if (target.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(target);
  const QUrl url(target);
  if (url.isValid() && url.scheme().size() > 1) return url;
  return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

// How the control reports an address: a local file as its plain path.
std::string ReportOf(const QUrl& url) {
  if (url.isLocalFile()) return QFile::encodeName(url.toLocalFile()).toStdString();
  return url.toString().toStdString();
}

bool SameDocument(const QUrl& a, const QUrl& b) {
  return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

}  // namespace

TPageView::TPageView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  FLoader.OnPicturesReady = [this](const TPictureLoader::TReady& ready) { ShowPictures(ready); };
}

void TPageView::ShowDocument(QTextDocument* doc, std::vector<TPictureSlot> pictureSlots,
                             bool samePage) {
  const int left = horizontalScrollBar()->value();
  const int top = verticalScrollBar()->value();
  FLoader.SetSlots(std::move(pictureSlots), samePage, devicePixelRatioF());
  // Only documents of our own are deleted here; the first one belongs to the
  // text browser, which deletes it itself when it is replaced.
  QTextDocument* previous = document();
  const bool ours = previous && previous->parent() == this;
  setDocument(doc);
  if (ours) delete previous;
  // A new page starts at its top left; the same page again stays where it
  // was, laid out now so that the scroll range is there to restore into.
  if (samePage) doc->documentLayout()->documentSize();
  horizontalScrollBar()->setValue(samePage ? left : 0);
  verticalScrollBar()->setValue(samePage ? top : 0);
}

QVariant TPageView::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::ImageResource) {
    if (const auto slot = SlotOfUrl(name)) return FLoader.Picture(*slot);
    // Pictures inside the page itself are decoded by the text browser.
    if (name.scheme() == QLatin1String("data")) return {};
    return FLoader.Unreachable();
  }
  // Style sheets beside a local page; nothing from the network.
  if (type == QTextDocument::StyleSheetResource && name.isLocalFile())
    return QTextBrowser::loadResource(type, name);
  return {};
}

void TPageView::ShowPictures(const TPictureLoader::TReady& ready) {
  for (const auto& [slot, picture] : ready)
    document()->addResource(QTextDocument::ImageResource, SlotUrl(slot), picture);
  // The boxes keep their size: a repaint, no new layout.
  viewport()->update();
}

// The tool tip of a picture is its alternative text.
bool TPageView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPointF point =
        help->pos() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(point, Qt::ExactHit);
    if (position >= 0) {
      QTextCursor cursor(document());
      cursor.setPosition(std::min(position + 1, document()->characterCount() - 1));
      const QTextCharFormat format = cursor.charFormat();
      const QString alt = format.stringProperty(QTextFormat::ImageAltText);
      if (format.isImageFormat() && !alt.isEmpty()) {
        QToolTip::showText(help->globalPos(), alt, viewport());
        return true;
      }
    }
  }
  return QTextBrowser::viewportEvent(event);
}

void TPageView::SetDropNavigates(bool value) {
  FDropNavigates = value;
  setAcceptDrops(value);
  viewport()->setAcceptDrops(value);
}

// A drag enter is a drag move that comes first.
void TPageView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TPageView::dragMoveEvent(QDragMoveEvent* event) {
  if (FDropNavigates && event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TPageView::dropEvent(QDropEvent* event) {
  if (!FDropNavigates || !event->mimeData()->hasUrls()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (OnDrop) OnDrop(event->mimeData()->urls().constFirst());
}

void TPageView::SetViewerLook(bool viewer, bool fit) {
  QPalette palette;
  if (viewer) palette.setColor(QPalette::Base, Qt::black);
  setPalette(palette);
  const auto policy = viewer && fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
}

QString TPageView::PictureFileAt(const QPoint& pos) {
  const QPointF point =
      QPointF(pos) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const auto slot = SlotOfUrl(QUrl(document()->documentLayout()->imageAt(point)));
  return slot ? FLoader.SlotPath(*slot) : QString();
}

std::unique_ptr<QMimeData> TPageView::PictureDragData(const QPoint& pos) {
  const QString path = PictureFileAt(pos);
  if (path.isEmpty()) return nullptr;
  auto dragData = std::make_unique<QMimeData>();
  dragData->setUrls({QUrl::fromLocalFile(path)});
  return dragData;
}

void TPageView::mousePressEvent(QMouseEvent* event) {
  FPressedAt = event->position().toPoint();
  FPressedPicture = event->button() == Qt::LeftButton ? PictureFileAt(FPressedAt) : QString();
  QTextBrowser::mousePressEvent(event);
}

void TPageView::mouseMoveEvent(QMouseEvent* event) {
  const bool dragging = !FPressedPicture.isEmpty() && (event->buttons() & Qt::LeftButton) &&
                        (event->position().toPoint() - FPressedAt).manhattanLength() >=
                            QApplication::startDragDistance();
  if (!dragging) {
    QTextBrowser::mouseMoveEvent(event);
    return;
  }
  // The press belongs to the drag now: no click, no selection.
  auto dragData = PictureDragData(FPressedAt);
  FPressedPicture.clear();
  if (!dragData) return;
  auto* drag = new QDrag(this);
  const QPixmap shown = FLoader.PictureOfFile(dragData->urls().constFirst().toLocalFile());
  if (!shown.isNull()) drag->setPixmap(shown.scaled(96, 96, Qt::KeepAspectRatio));
  drag->setMimeData(dragData.release());
  drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

TTextWebBrowser::TTextWebBrowser(QWidget* parent)
    : TWebBrowser(parent), FView(new TPageView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);
  setFocusProxy(FView);
  QObject::connect(FView, &QTextBrowser::anchorClicked, this,
                   [this](const QUrl& link) { LinkClicked(link); });
  FView->OnDrop = [this](const QUrl& url) { Go(url); };
  DropTargetChanged();
}

void TTextWebBrowser::Navigate(const std::string& text) { Go(TargetOf(text)); }

void TTextWebBrowser::Refresh() { Load(FLocation, true); }

std::string TTextWebBrowser::LocationUrl() const { return ReportOf(FLocation); }

void TTextWebBrowser::DropTargetChanged() { FView->SetDropNavigates(RegisterAsDropTarget()); }

void TTextWebBrowser::PictureLayoutChanged() {
  FView->SetViewerLook(PictureViewer(), FitPictures());
  if (ShowsPicture()) Load(FLocation, true);
}

// The viewer's picture is sized for the control: a new size lays it out anew.
void TTextWebBrowser::resizeEvent(QResizeEvent* event) {
  TWebBrowser::resizeEvent(event);
  if (!PictureViewer()) return;
  if (ShowsPicture()) Load(FLocation, true);
  if (!FWished.empty()) Prefetch(FWished);
}

bool TTextWebBrowser::ShowsPicture() const {
  return FLocation.isLocalFile() && !IsPageFile(FLocation.toLocalFile()) &&
         QFileInfo(FLocation.toLocalFile()).isFile();
}

void TTextWebBrowser::Prefetch(const std::vector<std::string>& pictures) {
  FWished = pictures;
  // The viewer's boxes follow its size, known once it is shown.
  if (PictureViewer() && !isVisible()) return;
  std::vector<TPictureSlot> pictureSlots;
  for (const std::string& text : pictures) {
    const QUrl url = TargetOf(text);
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (IsPageFile(path) || !QFileInfo(path).isFile()) continue;
    pictureSlots.push_back({path, PictureBoxOf(path), TImageSpacing{}});
  }
  FView->Loader().Prefetch(pictureSlots);
}

QSize TTextWebBrowser::PictureBoxOf(const QString& path) const {
  const QSize own = PictureSize(path);
  if (PictureViewer()) return ViewerBox(own, FView->maximumViewportSize(), FitPictures());
  return PictureBox(own);
}

void TTextWebBrowser::BuildViewerPage(QTextDocument& doc, const QUrl& picture) {
  const QSize room = FView->maximumViewportSize();
  const QSize box = PictureBoxOf(picture.toLocalFile());
  doc.setHtml(ViewerPage(picture, box));
  doc.setDocumentMargin(0);
  // Centred from top to bottom as well, when there is room.
  QTextFrameFormat frame = doc.rootFrame()->frameFormat();
  frame.setTopMargin(std::max(0, (room.height() - box.height()) / 2));
  doc.rootFrame()->setFrameFormat(frame);
}

void TTextWebBrowser::Go(const QUrl& url) {
  if (!BeforeNavigate(ReportOf(url))) return;
  Load(url, false);
}

void TTextWebBrowser::LinkClicked(const QUrl& link) {
  const QUrl target = FLocation.resolved(link);
  if (target.hasFragment() && SameDocument(target, FLocation) && FLocation.isLocalFile()) {
    // A place on the page shown: no new page, only a scroll.
    if (BeforeNavigate(ReportOf(target))) FView->scrollToAnchor(target.fragment());
    return;
  }
  Go(target);
}

void TTextWebBrowser::Load(const QUrl& url, bool samePage) {
  auto* doc = new QTextDocument(FView);
  doc->setUndoRedoEnabled(false);
  doc->setDefaultFont(FView->font());
  std::vector<TPictureSlot> pictureSlots;
  // A web address is never fetched, and a missing file is the caller's
  // business: both show a blank page.
  if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
    FView->Loader().ExpectPictures();
    const QString path = url.toLocalFile();
    doc->setBaseUrl(url);
    if (!IsPageFile(path) && PictureViewer())
      BuildViewerPage(*doc, url);
    else if (!IsPageFile(path))
      doc->setHtml(PicturePage(url));
    else if (const auto page = ReadPageFile(path))
      doc->setHtml(*page);
    pictureSlots = PreparePictures(*doc, url);
  }
  FLocation = url;
  FView->ShowDocument(doc, std::move(pictureSlots), samePage);
  if (!samePage && url.hasFragment()) FView->scrollToAnchor(url.fragment());
}

}  // namespace pictaro::gui

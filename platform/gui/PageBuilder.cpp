/*
 * Supplies the page text for a page file or a single picture, and prepares the pictures of the
 * parsed document. ReadPageFile puts spacing marks into image sources before parsing;
 * PreparePictures takes them off afterwards, so text from the first has to pass through the
 * second. The slot numbers that SlotUrl writes into the document are indices into the vector
 * PreparePictures returns, and SlotOfUrl reads them back.
 */
#include "platform/gui/PageBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <map>
#include <tuple>

namespace pictaro::gui {

namespace {

const QString SlotScheme = QStringLiteral("pictaro-image");
// The box of a picture that cannot be read and whose page gives no size.
constexpr QSize BrokenPictureSize(24, 24);
// Boxes are kept within this many pixels a side.
constexpr int MaxBoxSide = 32767;

// Rounds first and clamps second, so a side of 0.3 becomes 1 and no box is empty.
int BoxSide(qreal value) { return std::clamp(qRound(value), 1, MaxBoxSide); }

// The picture's size on the page: what the page gives, the missing side
// from the picture's proportions, or its own size.
QSize BoxSize(const QTextImageFormat& image, const QString& path) {
  const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
  const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
  if (hasWidth && hasHeight) return {BoxSide(image.width()), BoxSide(image.height())};
  QSize own = PictureSize(path);
  if (own.isEmpty()) own = BrokenPictureSize;
  if (hasWidth)
    return {BoxSide(image.width()), BoxSide(image.width() * own.height() / own.width())};
  if (hasHeight)
    return {BoxSide(image.height() * own.width() / own.height()), BoxSide(image.height())};
  return PictureBox(own);
}

// A stretch of image characters sharing one format, with a copy of that format to edit.
struct TPictureRun {
  int Position = 0;
  int Length = 0;
  QTextImageFormat Format;
};

}  // namespace

QUrl SlotUrl(int slot) { return QUrl(SlotScheme + QLatin1Char(':') + QString::number(slot)); }

// Gives nothing for another scheme or a path that is not a whole number; "pictaro-image:7" gives
// 7.
std::optional<int> SlotOfUrl(const QUrl& url) {
  if (url.scheme() != SlotScheme) return std::nullopt;
  bool ok = false;
  const int slot = url.path().toInt(&ok);
  return ok ? std::optional<int>(slot) : std::nullopt;
}

bool IsPageFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("htm") || suffix == QLatin1String("html");
}

std::optional<QString> ReadPageFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxPageBytes) return std::nullopt;
  // Asks for one byte more than allowed, so a file that grew after the size check is still
  // noticed.
  const QByteArray bytes = file.read(MaxPageBytes + 1);
  if (bytes.size() > MaxPageBytes) return std::nullopt;
  const std::string marked =
      MarkImageSpacing(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  const QByteArray markedBytes(marked.data(), static_cast<qsizetype>(marked.size()));
  // Uses the encoding the page itself declares, and UTF-8 when none is found.
  const auto encoding = QStringConverter::encodingForHtml(markedBytes);
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
  return QString(decoder(markedBytes));
}

QString PicturePage(const QUrl& picture) {
  // The encoded address is plain ASCII, so Latin-1 loses nothing; escaping keeps an & in it from
  // being read as an entity.
  return QStringLiteral("<html><body><img src=\"%1\"></body></html>")
      .arg(QString::fromLatin1(picture.toEncoded()).toHtmlEscaped());
}

QString ViewerPage(const QUrl& picture, QSize box) {
  return QStringLiteral(
             "<html><body><p align=\"center\" style=\"margin:0\">"
             "<img src=\"%1\" width=\"%2\" height=\"%3\"></p></body></html>")
      .arg(QString::fromLatin1(picture.toEncoded()).toHtmlEscaped())
      .arg(box.width())
      .arg(box.height());
}

QSize PictureBox(QSize own) {
  if (own.isEmpty()) own = BrokenPictureSize;
  return {BoxSide(own.width()), BoxSide(own.height())};
}

// With fit, 4000 x 3000 in a room of 800 x 800 becomes 800 x 600. An empty room leaves the
// picture's own size.
QSize ViewerBox(QSize own, QSize room, bool fit) {
  if (own.isEmpty()) own = BrokenPictureSize;
  QSize box = own;
  if (fit && !room.isEmpty() && (own.width() > room.width() || own.height() > room.height()))
    box = own.scaled(room, Qt::KeepAspectRatio);
  // Scaling a very long picture can round its short side to 0, which is raised to 1 here.
  return box.expandedTo({1, 1}).boundedTo({MaxBoxSide, MaxBoxSide});
}

std::vector<TPictureSlot> PreparePictures(QTextDocument& doc, const QUrl& base) {
  // The runs are collected first: changing a format changes the fragments.
  std::vector<TPictureRun> runs;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().isImageFormat())
        runs.push_back(
            {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    }
  }

  std::vector<TPictureSlot> pictureSlots;
  // Pictures share a slot only if path, box and spacing all agree; the same file at two sizes gets
  // two slots.
  std::map<std::tuple<QString, int, int, int, int>, int> slotOf;
  QTextCursor cursor(&doc);
  // One edit for all the pictures: the document settles its fragments once,
  // not once per picture.
  cursor.beginEditBlock();
  for (TPictureRun& run : runs) {
    std::string source = run.Format.name().toStdString();
    const TImageSpacing spacing = TakeImageSpacing(source);
    const QString unmarked = QString::fromStdString(source);
    const QUrl url = base.resolved(QUrl(unmarked));
    if (url.isLocalFile()) {
      const QString path = url.toLocalFile();
      const QSize size = BoxSize(run.Format, path);
      // The vector's size before the push is the new slot's index, so numbers and positions stay
      // equal. A repeated picture finds its earlier number and adds nothing.
      const auto [found, added] = slotOf.try_emplace(
          {path, size.width(), size.height(), spacing.Horizontal, spacing.Vertical},
          static_cast<int>(pictureSlots.size()));
      if (added) pictureSlots.push_back({path, size, spacing});
      run.Format.setName(SlotUrl(found->second).toString());
      // The page's box includes the space on both sides, while the slot keeps the bare size: 100
      // wide with a spacing of 5 takes 110 on the page.
      run.Format.setWidth(size.width() + 2 * spacing.Horizontal);
      run.Format.setHeight(size.height() + 2 * spacing.Vertical);
    } else if (unmarked != run.Format.name()) {
      // Not a local picture: shown, or marked as broken, as it stands.
      run.Format.setName(unmarked);
    } else {
      continue;
    }
    // Changing a format moves no characters, so the positions collected earlier still hold. The
    // run's format is a full copy with a few values replaced, so its other properties survive.
    cursor.setPosition(run.Position);
    cursor.setPosition(run.Position + run.Length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(run.Format);
  }
  cursor.endEditBlock();
  return pictureSlots;
}

}  // namespace pictaro::gui

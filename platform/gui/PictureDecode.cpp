#include "platform/gui/PictureDecode.h"

#include <sys/stat.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace pictaro::gui {

namespace {

bool IsTurned(const QImageReader& reader) {
  return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

}  // namespace

TFileStamp FileStamp(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
    return {};
  return {static_cast<std::int64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

QSize PictureSize(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (!size.isValid()) {
    // A format that cannot tell its size without decoding.
    if (!reader.canRead()) return {};
    return reader.read().size();
  }
  return IsTurned(reader) ? size.transposed() : size;
}

TDecodedPicture DecodePicture(const QString& path, QSize size, TImageSpacing spacing) {
  TDecodedPicture result;
  result.Stamp = FileStamp(path);
  if (!result.Stamp.Exists() || size.isEmpty()) return result;

  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (stored.isValid()) {
    // The scaled size applies to the picture as stored, before it is turned.
    const QSize wanted = IsTurned(reader) ? size.transposed() : size;
    if (wanted != stored) reader.setScaledSize(wanted);
  }
  result.Animated = reader.supportsAnimation() && reader.imageCount() > 1;
  QImage picture;
  if (!reader.read(&picture)) return result;
  if (picture.size() != size)
    picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Formats the screen takes without another conversion.
  picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                              : QImage::Format_RGB32);
  result.Picture = InsetPicture(picture, spacing);
  return result;
}

QImage InsetPicture(const QImage& picture, TImageSpacing spacing) {
  if (spacing == TImageSpacing{}) return picture;
  QImage box(picture.width() + 2 * spacing.Horizontal, picture.height() + 2 * spacing.Vertical,
             QImage::Format_ARGB32_Premultiplied);
  box.fill(Qt::transparent);
  QPainter painter(&box);
  painter.drawImage(spacing.Horizontal, spacing.Vertical, picture);
  return box;
}

}  // namespace pictaro::gui

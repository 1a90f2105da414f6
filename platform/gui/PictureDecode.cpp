#include "platform/gui/PictureDecode.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <optional>

#include "platform/gui/ThumbnailCache.h"

namespace pictaro::gui {

namespace {

bool IsTurned(const QImageReader& reader) {
  return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// Reads the picture at size (upright); null when it cannot be read.
QImage ReadAt(QImageReader& reader, QSize size) {
  const QSize stored = reader.size();
  if (stored.isValid()) {
    // The scaled size applies to the picture as stored, before it is turned.
    const QSize wanted = IsTurned(reader) ? size.transposed() : size;
    if (wanted != stored) reader.setScaledSize(wanted);
  }
  QImage picture;
  if (!reader.read(&picture)) return {};
  if (picture.size() != size)
    picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return picture;
}

// The picture at the size of its box, in a format the screen takes without
// another conversion, inset by spacing.
QImage Boxed(QImage picture, QSize size, TImageSpacing spacing) {
  if (picture.size() != size)
    picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                              : QImage::Format_RGB32);
  return InsetPicture(picture, spacing);
}

}  // namespace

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

TDecodedPicture DecodePicture(const QString& path, QSize size, TImageSpacing spacing,
                              const TThumbnailCache* cache) {
  TDecodedPicture result;
  result.Stamp = FileStamp(path);
  if (!result.Stamp.Exists() || size.isEmpty()) return result;
  const std::string file = QFile::encodeName(path).toStdString();
  // The cache has a part only in boxes its thumbnails cover.
  const std::optional<TThumbnailSize> covering = cache ? ThumbnailSizeFor(size) : std::nullopt;
  const TThumbnailSize thumbnailSize = covering.value_or(TThumbnailSize::tsNormal);
  const bool cacheCovers = covering.has_value();
  if (cacheCovers && cache->HasFailed(file, result.Stamp)) {
    result.Source = TPictureSource::psKnownFailure;
    return result;
  }

  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize upright = reader.size();
  if (upright.isValid() && IsTurned(reader)) upright.transpose();
  result.Animated = reader.supportsAnimation() && reader.imageCount() > 1;
  // Only a still picture larger than its thumbnail is worth one; an animated
  // one runs from its file.
  const QSize thumbnailDimensions = ThumbnailDimensions(upright, thumbnailSize);
  const bool thumbnailed = cacheCovers && upright.isValid() && !reader.supportsAnimation() &&
                           thumbnailDimensions != upright;
  if (thumbnailed) {
    const QImage thumbnail = cache->Find(file, result.Stamp, thumbnailSize);
    if (!thumbnail.isNull()) {
      result.Picture = Boxed(thumbnail, size, spacing);
      result.Source = TPictureSource::psThumbnailCache;
      return result;
    }
  }

  result.Source = TPictureSource::psFile;
  const QImage picture = ReadAt(reader, thumbnailed ? thumbnailDimensions : size);
  // What was read stands for the version stamped only when the file did not
  // change meanwhile.
  const bool unchanged = cacheCovers && FileStamp(path) == result.Stamp;
  if (unchanged && (thumbnailed || picture.isNull()))
    result.ToKeep = TThumbnailToKeep{file, result.Stamp, thumbnailSize, picture, upright};
  if (picture.isNull()) return result;
  result.Picture = Boxed(picture, size, spacing);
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

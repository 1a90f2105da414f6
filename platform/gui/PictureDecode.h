// Reading picture files for the browser control: the size a picture has on
// its own, and the picture decoded straight at the size it is shown, so that a
// large photo is never decoded whole for a thumbnail (a JPEG decoder scales
// while it decodes). Pictures are turned upright as their camera says. With a
// thumbnail cache, a thumbnail kept there stands in for the picture. Safe to
// call from any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

#include "platform/gui/FileStamp.h"
#include "platform/gui/ImageSpacing.h"
#include "platform/gui/ThumbnailCache.h"

namespace pictaro::gui {

// The picture's own size, upright, read from its header only; invalid when
// the file is no picture this program can read.
QSize PictureSize(const QString& path);

// Where a decoded picture came from.
enum class TPictureSource {
  psNothing,         // no such file, or an empty box
  psFile,            // the picture file was decoded (or failed to be)
  psThumbnailCache,  // a thumbnail in the cache stood in for it
  psKnownFailure,    // the cache recorded that this version cannot be read
};

// A picture decoded for one box on a page.
struct TDecodedPicture {
  QImage Picture;    // null when the file could not be decoded
  TFileStamp Stamp;  // of the file that was decoded
  bool Animated = false;
  TPictureSource Source = TPictureSource::psNothing;
  // What the cache is to keep of this decode; nothing when it has no part or
  // already holds it.
  std::optional<TThumbnailToKeep> ToKeep;
};

// Decodes path at size (device pixels) and sets it inset by spacing (device
// pixels) in a transparent box of size + 2 × spacing. Never decodes more of a
// picture than its scaled size needs. With a cache, a still picture larger
// than the thumbnail that covers the box is taken from the cache when it
// holds that picture's version, and otherwise decoded at the thumbnail's size,
// which ToKeep hands back for the cache; so is the failure of a picture that
// cannot be read, and found in the cache it is not read again. Nothing is
// written here: the caller keeps ToKeep when it suits it.
TDecodedPicture DecodePicture(const QString& path, QSize size, TImageSpacing spacing,
                              const TThumbnailCache* cache = nullptr);

// Sets picture (already at its size) inset by spacing in a transparent box.
QImage InsetPicture(const QImage& picture, TImageSpacing spacing);

}  // namespace pictaro::gui

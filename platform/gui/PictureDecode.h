// Reading picture files for the browser control: the size a picture has on
// its own, and the picture decoded straight at the size it is shown, so that a
// large photo is never decoded whole for a thumbnail (a JPEG decoder scales
// while it decodes). Pictures are turned upright as their camera says. With a
// thumbnail cache, a thumbnail kept there stands in for the picture, and a
// picture decoded for a thumbnail leaves one there. Safe to call from any
// thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

#include "platform/gui/ImageSpacing.h"

namespace pictaro::gui {

// What tells one version of a file from another: size and modification time.
struct TFileStamp {
  std::int64_t Size = -1;  // -1: no such file
  std::int64_t ModifiedNs = 0;

  bool Exists() const { return Size >= 0; }
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp FileStamp(const QString& path);

// The picture's own size, upright, read from its header only; invalid when
// the file is no picture this program can read.
QSize PictureSize(const QString& path);

class TThumbnailCache;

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
};

// Decodes path at size (device pixels) and sets it inset by spacing (device
// pixels) in a transparent box of size + 2 × spacing. Never decodes more of a
// picture than its scaled size needs. With a cache, a still picture larger
// than the thumbnail that covers the box is taken from the cache when it
// holds that picture's version, and otherwise decoded at the thumbnail's size
// and kept there; a picture that cannot be read is recorded there, and found
// there it is not read again.
TDecodedPicture DecodePicture(const QString& path, QSize size, TImageSpacing spacing,
                              const TThumbnailCache* cache = nullptr);

// Sets picture (already at its size) inset by spacing in a transparent box.
QImage InsetPicture(const QImage& picture, TImageSpacing spacing);

}  // namespace pictaro::gui

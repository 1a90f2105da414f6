// The thumbnail cache the desktop shares: file managers and picture viewers
// keep their thumbnails in $XDG_CACHE_HOME/thumbnails, so a picture one of
// them has made a thumbnail of costs the others nothing. A thumbnail is a PNG
// file named by the MD5 of the picture's file:// URI, in the folder of its
// size (normal 128, large 256, x-large 512, xx-large 1024 pixels on its
// longest side), and carries the URI and the picture's modification time in
// text chunks: it stands for the picture only while both still match. A
// picture that could not be read is recorded under fail/<program>, so it is
// not read again until it changes.
//
// Nothing in the cache folder is trusted: no symbolic link in it is ever
// followed or written through, a thumbnail is read with a size cap and
// checked, and writes are atomic (a temporary file in the same folder, then a
// rename), readable by the user only. A cache folder that cannot be read or
// written just means no thumbnails are kept. Safe to use from any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <optional>
#include <string>

#include "platform/gui/FileStamp.h"

namespace pictaro::gui {

// The sizes the cache keeps, by the longest side of their thumbnails.
enum class TThumbnailSize { tsNormal = 128, tsLarge = 256, tsXLarge = 512, tsXXLarge = 1024 };

// The smallest size whose thumbnails cover a box of this size; none for a box
// larger than the largest.
std::optional<TThumbnailSize> ThumbnailSizeFor(QSize box);

// A thumbnail's dimensions for a picture of this size: the picture's
// proportions, its longest side that of the thumbnail size, never larger than
// the picture.
QSize ThumbnailDimensions(QSize picture, TThumbnailSize size);

// The file:// URI of a local path: made absolute, "." and ".." and doubled
// separators taken out, every byte but letters, digits and -._~!$&'()*+,=:@/
// percent-encoded, as the desktop's file managers write it.
std::string FileUri(const std::string& path);

// The file name of the thumbnail of uri: the MD5 of the URI in lower-case
// hexadecimal, then ".png".
std::string ThumbnailFileName(const std::string& uri);

// $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when XDG_CACHE_HOME is
// unset or not an absolute path.
std::string DesktopThumbnailFolder();

// What the cache is to keep for one version of a picture: its thumbnail, or
// the record that it cannot be read.
struct TThumbnailToKeep {
  std::string Path;
  TFileStamp Stamp;
  TThumbnailSize Size = TThumbnailSize::tsNormal;
  QImage Thumbnail;  // null: the picture cannot be read
  QSize PictureSize;
};

class TThumbnailCache {
 public:
  // folder: the cache (DesktopThumbnailFolder()); program: the name of the
  // folder under fail/ that records this program's failures.
  TThumbnailCache(std::string folder, std::string program);

  const std::string& Folder() const { return FFolder; }

  // The thumbnail of the picture at path, in version stamp; null when the
  // cache holds none that stands for it.
  QImage Find(const std::string& path, const TFileStamp& stamp, TThumbnailSize size) const;
  // Keeps thumbnail (already at its size) of the picture at path, in version
  // stamp, whose own size is pictureSize. False when it could not be written.
  bool Store(const std::string& path, const TFileStamp& stamp, TThumbnailSize size,
             const QImage& thumbnail, QSize pictureSize) const;

  // Whether this program failed to read the picture at path in version stamp.
  bool HasFailed(const std::string& path, const TFileStamp& stamp) const;
  // Records that the picture at path, in version stamp, could not be read.
  bool StoreFailure(const std::string& path, const TFileStamp& stamp) const;

  // Stores the thumbnail, or records the failure, that entry holds.
  bool Keep(const TThumbnailToKeep& entry) const;

 private:
  std::string FFolder;
  std::string FProgram;
};

}  // namespace pictaro::gui

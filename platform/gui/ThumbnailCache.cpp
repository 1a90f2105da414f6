/*
 * Looks up and stores thumbnails as PNG files whose names follow from the picture's path. Finding
 * and storing share one course: the path becomes a URI, the URI a file name, the folder of the
 * size is opened, and one entry in it is read or written. Failure marks take the same course under
 * fail/, as images of one pixel. The folder is held as an open descriptor and the entry is reached
 * relative to it, so the temporary file and its rename stay in one folder. Labelled writes the
 * fields that StandsFor compares, so the two must change together.
 */
#include "platform/gui/ThumbnailCache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "platform/Files.h"
#include "platform/PrivateFolder.h"

namespace pictaro::gui {

namespace {

using platform::FdGuard;

// A thumbnail file larger than this is not read: the largest size, 1024 ×
// 1024 pixels with an alpha channel, takes 4 MB even unpacked.
constexpr qint64 MaxThumbnailBytes = 8 * 1024 * 1024;

// The PNG writer's quality: 80 is a light compression.
constexpr int PngQuality = 80;

const QString UriKey = QStringLiteral("Thumb::URI");
const QString MTimeKey = QStringLiteral("Thumb::MTime");
const QString SizeKey = QStringLiteral("Thumb::Size");

// Kept in ascending order: ThumbnailSizeFor returns the first that is large enough.
constexpr TThumbnailSize AllSizes[] = {TThumbnailSize::tsNormal, TThumbnailSize::tsLarge,
                                       TThumbnailSize::tsXLarge, TThumbnailSize::tsXXLarge};

int Side(TThumbnailSize size) { return static_cast<int>(size); }

const char* FolderOf(TThumbnailSize size) {
  switch (size) {
    case TThumbnailSize::tsNormal:
      return "normal";
    case TThumbnailSize::tsLarge:
      return "large";
    case TThumbnailSize::tsXLarge:
      return "x-large";
    case TThumbnailSize::tsXXLarge:
      return "xx-large";
  }
  // Reached only by a value that is none of the enumerators.
  return "normal";
}

// The percent sign is not in the set, so one in a file name becomes %25 and cannot be mistaken for
// an escape.
bool IsUriByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~!$&'()*+,=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

// Modification time in whole seconds, as stat gives it.
std::int64_t MTimeSeconds(const TFileStamp& stamp) {
  constexpr std::int64_t NsPerSecond = 1000000000;
  std::int64_t seconds = stamp.ModifiedNs / NsPerSecond;
  // Division rounds toward zero, so a negative time with a fraction needs one second less:
  // -1500000000 ns gives -1 with remainder -500000000, hence -2.
  if (stamp.ModifiedNs % NsPerSecond < 0) --seconds;
  return seconds;
}

// Whether a cache entry stands for the picture: same URI, same modification
// time, and the same size when the entry records one.
bool StandsFor(const QImage& entry, const std::string& uri, const TFileStamp& stamp) {
  if (entry.isNull() || entry.text(UriKey) != QString::fromStdString(uri)) return false;
  bool ok = false;
  // A missing or malformed time converts to 0, which would match a picture modified at second 0;
  // ok tells the two apart.
  if (entry.text(MTimeKey).toLongLong(&ok) != MTimeSeconds(stamp) || !ok) return false;
  const QString size = entry.text(SizeKey);
  return size.isEmpty() || (size.toLongLong(&ok) == stamp.Size && ok);
}

// Takes the image by value, so the caller's copy does not receive the texts.
QImage Labelled(QImage entry, const std::string& uri, const TFileStamp& stamp) {
  entry.setText(UriKey, QString::fromStdString(uri));
  entry.setText(MTimeKey, QString::number(MTimeSeconds(stamp)));
  entry.setText(SizeKey, QString::number(stamp.Size));
  entry.setText(QStringLiteral("Software"), QStringLiteral("Pictaro"));
  return entry;
}

// Reads the PNG file name of the open folder folderFd: never through a link,
// only a regular file of a thumbnail's size, no larger than side × side.
QImage ReadEntry(int folderFd, const std::string& name, int side) {
  // O_NONBLOCK keeps the open from waiting on a named pipe, which the S_ISREG test then refuses.
  // The checks use fstat on the descriptor, so they concern the very file that is read.
  const FdGuard fd(openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!fd.Valid() || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > MaxThumbnailBytes)
    return {};
  QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
  qsizetype filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n =
        read(fd.Get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
    if (n < 0 && errno == EINTR) continue;
    // A file that became shorter since fstat ends here, so the uninitialized part of bytes never
    // reaches the decoder.
    if (n <= 0) return {};
    filled += n;
  }
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "png");
  // The size comes from the PNG header before decoding, so a small file that declares huge
  // dimensions is refused before its pixels are unpacked.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > side || size.height() > side) return {};
  QImage entry;
  return reader.read(&entry) ? entry : QImage();
}

// Writes entry as the PNG file name of the open folder folderFd: a temporary
// file of the user's own beside it, then a rename, which replaces a link
// planted under that name rather than writing through it.
bool WriteEntry(int folderFd, const std::string& name, const QImage& entry) {
  // Encoding goes to memory first: when it fails, no file has been created yet.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // Light compression: a quarter larger than the default, four times faster.
  writer.setQuality(PngQuality);
  if (!writer.write(entry)) return false;
  std::string temp;
  FdGuard fd(platform::CreateTemporaryFileAt(folderFd, name, temp, 0600));
  if (!fd.Valid()) return false;
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n =
        write(fd.Get(), bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += n;
  }
  // Some file systems report a write error only on close, so its result counts before the rename
  // makes the entry visible.
  const bool closed = fd.Close();
  if (written == bytes.size() && closed &&
      renameat(folderFd, temp.c_str(), folderFd, name.c_str()) == 0)
    return true;
  // A short write, a failed close and a failed rename all end here, so that no temporary file
  // stays behind.
  unlinkat(folderFd, temp.c_str(), 0);
  return false;
}

// Opens folder/names..., never through a symbolic link; with create, makes
// what is missing, readable by the user only. -1 when it cannot.
int OpenCacheFolder(const std::string& folder, std::initializer_list<const char*> names,
                    bool create) {
  constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(folder.c_str(), Flags);
  // Only a missing folder is created; a link or a plain file in its place stays an error. EEXIST
  // means another program made it in the meantime, and the second open applies the same flags to
  // it.
  if (fd < 0 && errno == ENOENT && create &&
      platform::MakePrivateFolder(platform::ExtractFilePath(folder)) &&
      (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST))
    fd = open(folder.c_str(), Flags);
  // Each name is opened relative to the level before, whose descriptor the guard closes at the end
  // of the round. The last descriptor belongs to the caller.
  for (const char* name : names) {
    if (fd < 0) return -1;
    const FdGuard parent(fd);
    fd = platform::OpenFolderAt(parent.Get(), name, create);
  }
  return fd;
}

}  // namespace

// A 200 × 90 box has 200 as its longest side: 128 is too small, so tsLarge (256) is returned. A
// longest side of exactly 128 still gives tsNormal.
std::optional<TThumbnailSize> ThumbnailSizeFor(QSize box) {
  if (box.isEmpty()) return std::nullopt;
  const int longest = std::max(box.width(), box.height());
  for (const TThumbnailSize size : AllSizes)
    if (longest <= Side(size)) return size;
  return std::nullopt;
}

QSize ThumbnailDimensions(QSize picture, TThumbnailSize size) {
  const int longest = std::max(picture.width(), picture.height());
  if (longest <= Side(size)) return picture;
  // Rounds to the nearest pixel: 1000 × 333 at size 128 gives (333 * 128 + 500) / 1000 = 43, so
  // 128 × 43. For 5000 × 1 the short side comes out as 0 and is raised to 1. The 64-bit product
  // avoids overflow, and the early return above keeps longest from being zero here.
  const auto scaled = [&](int side) {
    return std::max(
        1, static_cast<int>((static_cast<qint64>(side) * Side(size) + longest / 2) / longest));
  };
  return {scaled(picture.width()), scaled(picture.height())};
}

std::string FileUri(const std::string& path) {
  std::filesystem::path full(path);
  std::error_code ignored;
  if (full.is_relative()) full = std::filesystem::current_path(ignored) / full;
  std::string uri = "file://";
  for (const char c : full.lexically_normal().string()) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUriByte(byte)) {
      uri += c;
    } else {
      // Room for the percent sign, two digits and the terminator. The unsigned byte matters: a
      // negative char would print as more than two digits.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      uri += hex;
    }
  }
  return uri;
}

// Depends on every byte of the URI, so changing what FileUri escapes would leave entries already
// stored under names no longer looked up.
std::string ThumbnailFileName(const std::string& uri) {
  const QByteArray md5 =
      QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex();
  return md5.toStdString() + ".png";
}

std::string DesktopThumbnailFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // An empty variable fails this test too, its first character being the terminator.
  const std::string base = cache && cache[0] == '/'
                               ? cache
                               : QFile::encodeName(QDir::homePath()).toStdString() + "/.cache";
  return platform::JoinPath(base, "thumbnails");
}

// A trailing separator would make the open follow a link at the folder's own name in spite of
// O_NOFOLLOW.
TThumbnailCache::TThumbnailCache(std::string folder, std::string program)
    : FFolder(platform::ExcludeTrailingDelimiter(folder)), FProgram(std::move(program)) {}

// Opens without creating, so a lookup leaves the disk as it was. A missing, unreadable or outdated
// entry all give the same null image.
QImage TThumbnailCache::Find(const std::string& path, const TFileStamp& stamp,
                             TThumbnailSize size) const {
  const FdGuard folder(OpenCacheFolder(FFolder, {FolderOf(size)}, false));
  if (!folder.Valid()) return {};
  const std::string uri = FileUri(path);
  QImage entry = ReadEntry(folder.Get(), ThumbnailFileName(uri), Side(size));
  return StandsFor(entry, uri, stamp) ? entry : QImage();
}

bool TThumbnailCache::Store(const std::string& path, const TFileStamp& stamp, TThumbnailSize size,
                            const QImage& thumbnail, QSize pictureSize) const {
  // ReadEntry refuses anything larger than the side, so an oversized entry could never be found
  // again.
  if (thumbnail.isNull() || thumbnail.width() > Side(size) || thumbnail.height() > Side(size))
    return false;
  const FdGuard folder(OpenCacheFolder(FFolder, {FolderOf(size)}, true));
  if (!folder.Valid()) return false;
  const std::string uri = FileUri(path);
  QImage entry = Labelled(thumbnail, uri, stamp);
  // Recorded with the entry, but not compared by StandsFor.
  entry.setText(QStringLiteral("Thumb::Image::Width"), QString::number(pictureSize.width()));
  entry.setText(QStringLiteral("Thumb::Image::Height"), QString::number(pictureSize.height()));
  return WriteEntry(folder.Get(), ThumbnailFileName(uri), entry);
}

bool TThumbnailCache::HasFailed(const std::string& path, const TFileStamp& stamp) const {
  const FdGuard folder(OpenCacheFolder(FFolder, {"fail", FProgram.c_str()}, false));
  if (!folder.Valid()) return false;
  const std::string uri = FileUri(path);
  // With a side of 1, only an image of one pixel counts as a mark. It lapses once the picture's
  // time or size changes.
  return StandsFor(ReadEntry(folder.Get(), ThumbnailFileName(uri), 1), uri, stamp);
}

bool TThumbnailCache::StoreFailure(const std::string& path, const TFileStamp& stamp) const {
  const FdGuard folder(OpenCacheFolder(FFolder, {"fail", FProgram.c_str()}, true));
  if (!folder.Valid()) return false;
  const std::string uri = FileUri(path);
  QImage mark(1, 1, QImage::Format_ARGB32);
  // A new QImage has uninitialized pixels, so it is filled before being written.
  mark.fill(Qt::transparent);
  return WriteEntry(folder.Get(), ThumbnailFileName(uri), Labelled(mark, uri, stamp));
}

bool TThumbnailCache::Keep(const TThumbnailToKeep& entry) const {
  // Tested first because Store refuses a null image; Size and PictureSize play no part in a
  // failure.
  if (entry.Thumbnail.isNull()) return StoreFailure(entry.Path, entry.Stamp);
  return Store(entry.Path, entry.Stamp, entry.Size, entry.Thumbnail, entry.PictureSize);
}

}  // namespace pictaro::gui

// The pictures of the page a browser control shows. Each picture box of the
// page is a slot; asking for a slot's picture answers at once (the decoded
// picture, a placeholder while it is being decoded, or the broken-picture
// mark) and hands the decode to a thread pool, newest request first. Decoded
// pictures come back on the main thread in batches. A picture is kept until
// the page changes; a reload of the same page keeps those whose file is
// unchanged. A file that failed is not decoded again until it changes. An
// animated picture runs frame by frame. Thumbnails come from, and go to, the
// desktop's thumbnail cache; they are written when no picture waits to be
// decoded, and at the latest when the loader goes.
#pragma once

#include <QMovie>
#include <QObject>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gui/ImageSpacing.h"
#include "platform/gui/PictureDecode.h"
#include "platform/gui/PicturePrefetch.h"
#include "platform/gui/ThumbnailCache.h"

namespace pictaro::gui {

// One picture box of a page.
struct TPictureSlot {
  QString Path;           // the local file
  QSize Size;             // the picture in the box, in pixels of the page
  TImageSpacing Spacing;  // around the picture, inside the box
};

class TPictureLoader : public QObject {
 public:
  using TReady = std::vector<std::pair<int, QPixmap>>;  // slot, its picture now

  // Thumbnails are kept in the desktop's thumbnail cache, as this program's.
  TPictureLoader();
  // Waits for the decode under way, if any, and writes the thumbnails not
  // written yet.
  ~TPictureLoader() override;
  TPictureLoader(const TPictureLoader&) = delete;
  TPictureLoader& operator=(const TPictureLoader&) = delete;

  // The slots of a new page (samePage: the current page read again, which
  // keeps its unchanged pictures and running animations). devicePixelRatio
  // is that of the screen the page is shown on. The first pictures of a new
  // page start decoding at once.
  void SetSlots(std::vector<TPictureSlot> pictureSlots, bool samePage, qreal devicePixelRatio);

  // A page that may hold pictures is about to be read: the loader gets ready
  // for them meanwhile.
  void ExpectPictures();

  // What slot shows now; starts its decode when it has none yet.
  QPixmap Picture(int slot);
  // Decodes the pictures of slots a later page is likely to show ahead, in
  // the background (see TPicturePrefetch); a page that shows one at the same
  // size has it at once.
  void Prefetch(const std::vector<TPictureSlot>& pictureSlots);
  // Decodes done ahead since the loader was made, and whether none is left.
  int PrefetchDecodes() const { return FAhead.Decodes(); }
  bool PrefetchIdle() const { return FAhead.Idle(); }
  // What a picture that is not a local file shows: it is never fetched.
  QPixmap Unreachable();
  // The local file of a slot; empty for no such slot.
  QString SlotPath(int slot) const;
  // The picture decoded for a file, at whatever size a slot shows it; none
  // while there is none.
  QPixmap PictureOfFile(const QString& path) const;

  // Runs on the main thread with slots whose picture changed.
  std::function<void(const TReady&)> OnPicturesReady;

  // Decodes started since the loader was made.
  int DecodeRequests() const { return FDecodeRequests; }
  // Of those, the picture files read, and the thumbnails the cache had.
  int FilesDecoded() const { return FFilesDecoded; }
  int ThumbnailsReused() const { return FThumbnailsReused; }
  // Decodes asked for whose picture has not arrived.
  int Pending() const { return static_cast<int>(FPending.size()); }
  // True when no decode is outstanding and every result has been handed on.
  // (A picture of the page being decoded ahead counts as outstanding.)
  bool Settled() const;

 private:
  struct TDecoded {
    QPixmap Picture;
    TFileStamp Stamp;
    bool Animated = false;
  };
  struct TMovieRun {
    std::unique_ptr<QMovie> Movie;
    TImageSpacing Spacing;
  };

  QString Key(const TPictureSlot& slot) const;
  QSize DeviceSize(const TPictureSlot& slot) const;
  TImageSpacing DeviceSpacing(const TPictureSlot& slot) const;
  void StartDecode(const QString& key, const TPictureSlot& slot);
  void Deliver(int generation, const QString& key, const TDecodedPicture& decoded);
  void StartMovie(const QString& key, const TPictureSlot& slot);
  void MovieFrame(const QString& key);
  void Announce(const QString& key, const QPixmap& picture);
  // A picture decoded ahead arrived; shown when this page waits for it.
  void ArrivedAhead(const QString& key, const QPixmap& picture, const TDecodedPicture& decoded);
  void Flush();
  void Count(TPictureSource source);
  void Keep(TThumbnailToKeep entry);
  void KeepOne();
  void KeepLater();
  QPixmap Placeholder(const TPictureSlot& slot);
  QPixmap Broken(const TPictureSlot& slot);

  std::vector<TPictureSlot> FSlots;
  std::unordered_map<QString, std::vector<int>> FSlotsOfKey;
  qreal FDevicePixelRatio = 1;
  std::unordered_map<QString, TDecoded> FDecoded;
  std::unordered_map<QString, TFileStamp> FFailed;  // by path
  std::set<QString> FPending;
  std::map<QString, TMovieRun> FMovies;
  std::map<QString, QPixmap> FMarks;  // placeholders and broken marks by kind and box
  TReady FReady;
  QTimer FBatch;
  const TThumbnailCache FThumbnails;
  std::mutex FToKeepLock;
  std::deque<TThumbnailToKeep> FToKeep;  // thumbnails and failures not written yet
  QThreadPool FPool;
  bool FFormatsLoading = false;
  TPicturePrefetch FAhead;
  int FGeneration = 0;
  int FPriority = 0;
  int FDecodeRequests = 0;
  int FFilesDecoded = 0;
  int FThumbnailsReused = 0;
};

}  // namespace pictaro::gui

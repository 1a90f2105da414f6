#include "platform/gui/PictureLoader.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace pictaro::gui {

namespace {

// Results arriving within this time are shown with one repaint.
constexpr int BatchMilliseconds = 30;
// Marks larger than this are drawn stretched from a tiny one.
constexpr int LargestMarkSide = 512;
// Names this program's record of pictures it could not read in the cache.
const char* const ProgramName = "pictaro";
// Thumbnails are written after every decode asked for (which count up from 1).
constexpr int KeepPriority = std::numeric_limits<int>::min();

int Scaled(int value, qreal ratio) { return static_cast<int>(std::lround(value * ratio)); }

}  // namespace

TPictureLoader::TPictureLoader() : FThumbnails(DesktopThumbnailFolder(), ProgramName) {
  FPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
  FBatch.setSingleShot(true);
  FBatch.setInterval(BatchMilliseconds);
  FBatch.callOnTimeout(this, [this] { Flush(); });
  FAhead.OnDecoded = [this](const QString& key, const QPixmap& picture,
                            const TDecodedPicture& decoded) {
    ArrivedAhead(key, picture, decoded);
  };
}

// The picture formats are loaded on first use, which takes a while: a thread
// of the pool does it while the first page is still being read.
void TPictureLoader::ExpectPictures() {
  if (FFormatsLoading) return;
  FFormatsLoading = true;
  FPool.start([] { QImageReader::supportedImageFormats(); });
}

TPictureLoader::~TPictureLoader() {
  FPool.clear();
  FPool.waitForDone();
  for (const TThumbnailToKeep& entry : FToKeep) FThumbnails.Keep(entry);
}

void TPictureLoader::SetSlots(std::vector<TPictureSlot> pictureSlots, bool samePage,
                              qreal devicePixelRatio) {
  FSlots = std::move(pictureSlots);
  FDevicePixelRatio = devicePixelRatio;
  FSlotsOfKey.clear();
  for (int slot = 0; slot < static_cast<int>(FSlots.size()); ++slot)
    FSlotsOfKey[Key(FSlots[slot])].push_back(slot);
  FReady.clear();
  // The picture a page of one picture showed is kept for a step back to it.
  if (!samePage && FDecoded.size() == 1 && !FDecoded.begin()->second.Animated) {
    const auto& [key, shown] = *FDecoded.begin();
    FAhead.Keep(key, shown.Picture, shown.Stamp);
  }
  if (!samePage) {
    // Nothing of the previous page is wanted any more.
    FPool.clear();
    KeepLater();
    FPending.clear();
    FDecoded.clear();
    FFailed.clear();
    FMovies.clear();
    FMarks.clear();
    ++FGeneration;
    // A new page is shown from its top, where its first pictures are: one
    // decode for each thread starts now, while the page is laid out.
    const int first = std::min(static_cast<int>(FSlots.size()), FPool.maxThreadCount());
    for (int slot = 0; slot < first; ++slot) Picture(slot);
    return;
  }
  // The same page again: what it no longer shows goes, decodes under way stay.
  std::erase_if(FDecoded, [this](const auto& entry) { return !FSlotsOfKey.contains(entry.first); });
  std::erase_if(FMovies, [this](const auto& entry) { return !FSlotsOfKey.contains(entry.first); });
}

QString TPictureLoader::Key(const TPictureSlot& slot) const {
  const QSize size = DeviceSize(slot);
  const TImageSpacing spacing = DeviceSpacing(slot);
  return QStringLiteral("%1x%2+%3+%4 ")
             .arg(size.width())
             .arg(size.height())
             .arg(spacing.Horizontal)
             .arg(spacing.Vertical) +
         slot.Path;
}

QSize TPictureLoader::DeviceSize(const TPictureSlot& slot) const {
  return {Scaled(slot.Size.width(), FDevicePixelRatio),
          Scaled(slot.Size.height(), FDevicePixelRatio)};
}

TImageSpacing TPictureLoader::DeviceSpacing(const TPictureSlot& slot) const {
  return {Scaled(slot.Spacing.Horizontal, FDevicePixelRatio),
          Scaled(slot.Spacing.Vertical, FDevicePixelRatio)};
}

QPixmap TPictureLoader::Picture(int slot) {
  if (slot < 0 || slot >= static_cast<int>(FSlots.size())) return {};
  const TPictureSlot& pictureSlot = FSlots[slot];
  const TFileStamp stamp = FileStamp(pictureSlot.Path);
  const auto failed = FFailed.find(pictureSlot.Path);
  if (!stamp.Exists() || (failed != FFailed.end() && failed->second == stamp))
    return Broken(pictureSlot);
  const QString key = Key(pictureSlot);
  const auto decoded = FDecoded.find(key);
  if (decoded != FDecoded.end() && decoded->second.Stamp == stamp) {
    if (decoded->second.Animated && !FMovies.contains(key)) StartMovie(key, pictureSlot);
    return decoded->second.Picture;
  }
  if (const auto ahead = FAhead.Kept(key, stamp)) {
    FDecoded[key] = {*ahead, stamp, false};
    return *ahead;
  }
  // Being decoded ahead: it arrives from there.
  if (!FPending.contains(key) && !FAhead.Busy(key)) StartDecode(key, pictureSlot);
  return Placeholder(pictureSlot);
}

bool TPictureLoader::Settled() const {
  if (!FPending.empty() || FBatch.isActive()) return false;
  return std::none_of(FSlotsOfKey.begin(), FSlotsOfKey.end(), [this](const auto& entry) {
    return FAhead.Busy(entry.first) && !FDecoded.contains(entry.first);
  });
}

void TPictureLoader::Prefetch(const std::vector<TPictureSlot>& pictureSlots) {
  std::vector<TPicturePrefetch::TWish> wishes;
  for (const TPictureSlot& slot : pictureSlots) {
    const QString key = Key(slot);
    if (FDecoded.contains(key) || FPending.contains(key)) continue;
    wishes.push_back({key, slot.Path, DeviceSize(slot), DeviceSpacing(slot)});
  }
  FAhead.Wish(wishes);
}

void TPictureLoader::ArrivedAhead(const QString& key, const QPixmap& picture,
                                  const TDecodedPicture& decoded) {
  const auto pictureSlots = FSlotsOfKey.find(key);
  if (pictureSlots == FSlotsOfKey.end() || FDecoded.contains(key)) return;
  const TPictureSlot& slot = FSlots[pictureSlots->second.front()];
  if (picture.isNull()) {
    FFailed[slot.Path] = decoded.Stamp;
    Announce(key, Broken(slot));
    return;
  }
  FDecoded[key] = {picture, decoded.Stamp, decoded.Animated};
  Announce(key, picture);
  if (decoded.Animated) StartMovie(key, slot);
}

void TPictureLoader::StartDecode(const QString& key, const TPictureSlot& slot) {
  FPending.insert(key);
  ++FDecodeRequests;
  const QString path = slot.Path;
  const QSize size = DeviceSize(slot);
  const TImageSpacing spacing = DeviceSpacing(slot);
  const int generation = FGeneration;
  // The newest request first: the pictures on screen now are those the user
  // waits for.
  FPool.start(
      [this, generation, key, path, size, spacing] {
        TDecodedPicture decoded = DecodePicture(path, size, spacing, &FThumbnails);
        if (decoded.ToKeep) Keep(*std::exchange(decoded.ToKeep, std::nullopt));
        QMetaObject::invokeMethod(
            this, [this, generation, key, decoded] { Deliver(generation, key, decoded); },
            Qt::QueuedConnection);
      },
      ++FPriority);
}

void TPictureLoader::Deliver(int generation, const QString& key, const TDecodedPicture& decoded) {
  if (generation != FGeneration) return;
  FPending.erase(key);
  Count(decoded.Source);
  const auto pictureSlots = FSlotsOfKey.find(key);
  if (pictureSlots != FSlotsOfKey.end()) {
    const TPictureSlot& slot = FSlots[pictureSlots->second.front()];
    if (decoded.Picture.isNull()) {
      FFailed[slot.Path] = decoded.Stamp;
      Announce(key, Broken(slot));
    } else {
      const QPixmap picture = QPixmap::fromImage(decoded.Picture);
      FDecoded[key] = {picture, decoded.Stamp, decoded.Animated};
      Announce(key, picture);
      if (decoded.Animated) StartMovie(key, slot);
    }
  }
  // The last picture waited for is shown at once.
  if (FPending.empty() && FBatch.isActive()) {
    FBatch.stop();
    Flush();
  }
}

// Writing a thumbnail waits until no picture waits to be decoded: the pool
// takes the writes last.
void TPictureLoader::Keep(TThumbnailToKeep entry) {
  {
    const std::lock_guard lock(FToKeepLock);
    FToKeep.push_back(std::move(entry));
  }
  FPool.start([this] { KeepOne(); }, KeepPriority);
}

void TPictureLoader::KeepOne() {
  std::optional<TThumbnailToKeep> entry;
  {
    const std::lock_guard lock(FToKeepLock);
    if (FToKeep.empty()) return;
    entry = std::move(FToKeep.front());
    FToKeep.pop_front();
  }
  FThumbnails.Keep(*entry);
}

// The pool was cleared: a write for each thumbnail still waiting.
void TPictureLoader::KeepLater() {
  std::size_t waiting = 0;
  {
    const std::lock_guard lock(FToKeepLock);
    waiting = FToKeep.size();
  }
  for (std::size_t i = 0; i < waiting; ++i) FPool.start([this] { KeepOne(); }, KeepPriority);
}

void TPictureLoader::Count(TPictureSource source) {
  if (source == TPictureSource::psFile) ++FFilesDecoded;
  if (source == TPictureSource::psThumbnailCache) ++FThumbnailsReused;
}

void TPictureLoader::StartMovie(const QString& key, const TPictureSlot& slot) {
  TMovieRun& run = FMovies[key];
  run.Movie = std::make_unique<QMovie>(slot.Path);
  run.Movie->setScaledSize(DeviceSize(slot));
  run.Spacing = DeviceSpacing(slot);
  QObject::connect(run.Movie.get(), &QMovie::frameChanged, this, [this, key] { MovieFrame(key); });
  run.Movie->start();
}

void TPictureLoader::MovieFrame(const QString& key) {
  const auto run = FMovies.find(key);
  if (run == FMovies.end()) return;
  QImage frame = run->second.Movie->currentImage();
  if (frame.isNull()) return;
  const QSize size = run->second.Movie->scaledSize();
  if (frame.size() != size)
    frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  Announce(key, QPixmap::fromImage(InsetPicture(frame, run->second.Spacing)));
}

void TPictureLoader::Announce(const QString& key, const QPixmap& picture) {
  const auto pictureSlots = FSlotsOfKey.find(key);
  if (pictureSlots == FSlotsOfKey.end()) return;
  for (const int slot : pictureSlots->second) {
    const auto same = std::find_if(FReady.begin(), FReady.end(),
                                   [slot](const auto& ready) { return ready.first == slot; });
    if (same != FReady.end())
      same->second = picture;
    else
      FReady.emplace_back(slot, picture);
  }
  if (!FBatch.isActive()) FBatch.start();
}

void TPictureLoader::Flush() {
  TReady ready;
  ready.swap(FReady);
  if (!ready.empty() && OnPicturesReady) OnPicturesReady(ready);
}

QString TPictureLoader::SlotPath(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(FSlots.size())) return {};
  return FSlots[static_cast<std::size_t>(slot)].Path;
}

QPixmap TPictureLoader::PictureOfFile(const QString& path) const {
  for (const TPictureSlot& slot : FSlots) {
    if (slot.Path != path) continue;
    const auto decoded = FDecoded.find(Key(slot));
    if (decoded != FDecoded.end()) return decoded->second.Picture;
  }
  return {};
}

QPixmap TPictureLoader::Unreachable() {
  return Broken({QString(), QSize(20, 20), TImageSpacing{}});
}

// A light box where the picture will be, the space around it left clear.
QPixmap TPictureLoader::Placeholder(const TPictureSlot& slot) {
  const QSize size = DeviceSize(slot);
  const TImageSpacing spacing = DeviceSpacing(slot);
  const bool small = size.width() <= LargestMarkSide && size.height() <= LargestMarkSide;
  const QString key =
      small ? QStringLiteral("wait ") + Key(slot).section(' ', 0, 0) : QStringLiteral("wait");
  QPixmap& mark = FMarks[key];
  if (mark.isNull()) {
    QImage picture(small ? size.expandedTo({1, 1}) : QSize(1, 1), QImage::Format_RGB32);
    picture.fill(QColor(0xEC, 0xEC, 0xEC));
    mark = QPixmap::fromImage(InsetPicture(picture, small ? spacing : TImageSpacing{}));
  }
  return mark;
}

// A framed box with a small red cross, as browsers mark a picture they could
// not show.
QPixmap TPictureLoader::Broken(const TPictureSlot& slot) {
  const QSize size = DeviceSize(slot).boundedTo({LargestMarkSide, LargestMarkSide});
  const TImageSpacing spacing = DeviceSpacing(slot);
  QPixmap& mark = FMarks[QStringLiteral("broken ") + Key(slot).section(' ', 0, 0)];
  if (mark.isNull()) {
    QImage picture(size.expandedTo({1, 1}), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    const int cross = std::min({8, picture.width() - 6, picture.height() - 6});
    if (cross > 1) {
      painter.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2));
      painter.drawLine(3, 3, 3 + cross, 3 + cross);
      painter.drawLine(3 + cross, 3, 3, 3 + cross);
    }
    painter.end();
    mark = QPixmap::fromImage(InsetPicture(picture, spacing));
  }
  return mark;
}

}  // namespace pictaro::gui

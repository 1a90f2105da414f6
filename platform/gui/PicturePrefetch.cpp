#include "platform/gui/PicturePrefetch.h"

#include <algorithm>

namespace pictaro::gui {

TPicturePrefetch::TPicturePrefetch(std::size_t keep) : FKeep(keep) {
  // One picture at a time, behind the pictures a page waits for.
  FPool.setMaxThreadCount(1);
  FPool.setThreadPriority(QThread::LowPriority);
}

TPicturePrefetch::~TPicturePrefetch() {
  FPool.clear();
  FPool.waitForDone();
}

void TPicturePrefetch::Wish(const std::vector<TWish>& wishes) {
  const int wish = ++*FWishes;
  for (const TWish& picture : wishes) {
    if (FBusy.contains(picture.Key) || Kept(picture.Key, FileStamp(picture.Path))) continue;
    FBusy.insert(picture.Key);
    FPool.start([this, wish, wishes = FWishes, picture] {
      // A wish overtaken by a newer one before it started ends here.
      const bool stale = wishes->load() != wish;
      const TDecodedPicture decoded =
          stale ? TDecodedPicture{} : DecodePicture(picture.Path, picture.Size, picture.Spacing);
      QMetaObject::invokeMethod(
          this, [this, key = picture.Key, decoded, stale] { Arrived(key, decoded, !stale); },
          Qt::QueuedConnection);
    });
  }
}

void TPicturePrefetch::Arrived(const QString& key, const TDecodedPicture& decoded,
                               bool decodedNow) {
  FBusy.erase(key);
  if (!decodedNow) return;
  ++FDecodes;
  QPixmap picture;
  if (!decoded.Picture.isNull()) picture = QPixmap::fromImage(decoded.Picture);
  // An animated picture runs from its file when it is shown; only its first
  // frame would be kept.
  if (!picture.isNull() && !decoded.Animated) Keep(key, picture, decoded.Stamp);
  if (OnDecoded) OnDecoded(key, picture, decoded);
}

std::optional<QPixmap> TPicturePrefetch::Kept(const QString& key, const TFileStamp& stamp) const {
  for (const TKept& kept : FKept) {
    if (kept.Key == key && kept.Stamp == stamp && stamp.Exists()) return kept.Picture;
  }
  return std::nullopt;
}

void TPicturePrefetch::Keep(const QString& key, const QPixmap& picture, const TFileStamp& stamp) {
  std::erase_if(FKept, [&key](const TKept& kept) { return kept.Key == key; });
  FKept.push_back({key, picture, stamp});
  while (FKept.size() > FKeep) FKept.pop_front();
}

}  // namespace pictaro::gui

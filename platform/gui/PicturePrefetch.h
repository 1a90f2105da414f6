// Pictures decoded ahead of being shown: the pictures a user is likely to
// look at next (the neighbours of the one shown) are decoded in the
// background at the size they will have, and a few pictures are kept across
// pages, so that stepping to the next picture, or back, finds it decoded.
// Each is known by the picture loader's key for its box. A new wish makes the
// earlier ones that have not started yet stale: they end without decoding.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/gui/ImageSpacing.h"
#include "platform/gui/PictureDecode.h"

namespace pictaro::gui {

class TPicturePrefetch : public QObject {
 public:
  struct TWish {
    QString Key;  // the loader's key for the box
    QString Path;
    QSize Size;  // device pixels
    TImageSpacing Spacing;
  };

  // keep: how many decoded pictures are kept at most, the most recent ones.
  explicit TPicturePrefetch(std::size_t keep = 3);
  ~TPicturePrefetch() override;  // waits for the decode under way, if any
  TPicturePrefetch(const TPicturePrefetch&) = delete;
  TPicturePrefetch& operator=(const TPicturePrefetch&) = delete;

  // Decodes the pictures wished for, in order, one at a time, those not kept
  // nor being decoded already.
  void Wish(const std::vector<TWish>& wishes);
  // A kept picture of the key whose file is still the version decoded.
  std::optional<QPixmap> Kept(const QString& key, const TFileStamp& stamp) const;
  // Keeps a picture decoded elsewhere (the one a page showed, for a step back).
  void Keep(const QString& key, const QPixmap& picture, const TFileStamp& stamp);
  // Whether the key's picture is being decoded or waits for it.
  bool Busy(const QString& key) const { return FBusy.contains(key); }
  // Whether nothing is being decoded ahead or waits for it.
  bool Idle() const { return FBusy.empty(); }

  // Runs on the main thread with each picture decoded ahead, after it is
  // kept: the picture (null when it could not be decoded) and how it was.
  std::function<void(const QString& key, const QPixmap& picture, const TDecodedPicture& decoded)>
      OnDecoded;

  // Decodes done ahead since the prefetch was made.
  int Decodes() const { return FDecodes; }

 private:
  struct TKept {
    QString Key;
    QPixmap Picture;
    TFileStamp Stamp;
  };
  void Arrived(const QString& key, const TDecodedPicture& decoded, bool decodedNow);

  std::size_t FKeep;
  std::deque<TKept> FKept;  // the most recent last
  std::set<QString> FBusy;
  std::shared_ptr<std::atomic<int>> FWishes = std::make_shared<std::atomic<int>>(0);
  QThreadPool FPool;
  int FDecodes = 0;
};

}  // namespace pictaro::gui

// What tells one version of a file from another: its size and modification
// time.
#pragma once

#include <QString>
#include <cstdint>

namespace pictaro::gui {

struct TFileStamp {
  std::int64_t Size = -1;  // -1: no such file
  std::int64_t ModifiedNs = 0;

  bool Exists() const { return Size >= 0; }
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of a regular file (a link counts as the file it names); no stamp
// (Size -1) for anything else.
TFileStamp FileStamp(const QString& path);

}  // namespace pictaro::gui

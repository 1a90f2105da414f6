// A file that another program creates and may replace or delete at any moment,
// and that this program only ever replaces whole, never creates: a download
// job's state file. A replacement is one exchange of names with a new file, so
// it fails on a file that has gone and hands back what the file held at that
// very instant, for the caller to check.
//
// The object holds open the version of the file it last read or put in place.
// While the name still leads to that version, reading the file again and
// reading what a replacement displaced go through the descriptor: no name is
// opened again, and a write made in place into that version is still seen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace pictaro::platform {

class ReplaceableFile {
 public:
  explicit ReplaceableFile(std::string path, std::uint64_t maxBytes = std::uint64_t{1} << 20);

  const std::string& Path() const { return FPath; }

  // The file's bytes now. False (errno set: ENOENT when it is gone, EFBIG when
  // it is larger than maxBytes) when it cannot be read.
  [[nodiscard]] bool Read(std::string& bytes);
  // Puts bytes in place of the file in one exchange of names and hands back
  // the bytes it held then. False (errno set) when it cannot be written, and
  // with errno ENOENT when it has gone: it is never made again, and nothing is
  // left behind.
  [[nodiscard]] bool Replace(std::string_view bytes, std::string& previous);
  // Whether the name may lead to another version than the one last read or
  // put in place (gone, replaced or written), judged by its status alone.
  bool MayHaveChanged() const;
  // Whether a version is held open.
  bool Held() const { return FHeld.Valid(); }
  // Closes the version held; the status seen stays for MayHaveChanged.
  void Release() { FHeld.Reset(); }

 private:
  // Whether the name still leads to the version held.
  bool HoldsVersionAt(const std::string& path) const;
  bool ReadPrevious(const std::string& displaced, std::string& previous) const;
  bool ReplaceByRename(FdGuard& placed, const std::string& temp, std::string& previous);
  void Hold(FdGuard& placed);

  std::string FPath;
  std::uint64_t FMaxBytes;
  FdGuard FHeld;
  FileVersion FSeen;
};

// Puts bytes in place of an existing file in one exchange of names and hands
// back the bytes that file held. The file is never created: when it is gone
// (another program deleted it) the result is false with errno ENOENT, and
// nothing is left behind. False (errno set) too when it cannot be written.
[[nodiscard]] bool ReplaceExistingFile(const std::string& path, std::string_view bytes,
                                       std::string& previous);

}  // namespace pictaro::platform

#include "platform/ReplaceableFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pictaro::platform {

namespace {

bool ExchangeNames(const std::string& a, const std::string& b) {
  return syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Removes a temporary file that did not take the place of the file, keeping
// the errno that says why.
void Discard(const std::string& temp) {
  const int saved = errno;
  unlink(temp.c_str());
  errno = saved;
}

}  // namespace

ReplaceableFile::ReplaceableFile(std::string path, std::uint64_t maxBytes)
    : FPath(std::move(path)), FMaxBytes(maxBytes) {}

bool ReplaceableFile::HoldsVersionAt(const std::string& path) const {
  return NameLeadsTo(path, FHeld.Get());
}

bool ReplaceableFile::Read(std::string& bytes) {
  if (!HoldsVersionAt(FPath)) {
    // Non-blocking, so a named pipe in place of the file cannot stall the reader.
    FHeld.Reset(open(FPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!Held()) return false;
  }
  struct stat status {};
  if (fstat(FHeld.Get(), &status) == 0) FSeen = VersionOf(status);
  return ReadWholeOpenFile(FHeld.Get(), bytes, FMaxBytes);
}

bool ReplaceableFile::Replace(std::string_view bytes, std::string& previous) {
  std::string temp;
  FdGuard placed(CreateTemporaryFile(FPath, temp));
  if (!placed.Valid()) return false;
  if (!WriteAll(placed.Get(), bytes)) {
    Discard(temp);
    return false;
  }
  if (!ExchangeNames(temp, FPath)) {
    if (errno == EINVAL || errno == ENOSYS) return ReplaceByRename(placed, temp, previous);
    Discard(temp);  // ENOENT: the file has gone
    return false;
  }
  // The temporary name now leads to the version displaced.
  if (!ReadPrevious(temp, previous)) previous.clear();
  unlink(temp.c_str());
  Hold(placed);
  return true;
}

bool ReplaceableFile::ReadPrevious(const std::string& displaced, std::string& previous) const {
  if (HoldsVersionAt(displaced)) return ReadWholeOpenFile(FHeld.Get(), previous, FMaxBytes);
  return ReadWholeFile(displaced, previous, FMaxBytes);
}

// A file system that cannot exchange names: the file is read, and so known to
// be there, then the new one is renamed over it; a deletion in between slips past.
bool ReplaceableFile::ReplaceByRename(FdGuard& placed, const std::string& temp,
                                      std::string& previous) {
  if (!Read(previous) || rename(temp.c_str(), FPath.c_str()) != 0) {
    Discard(temp);
    return false;
  }
  Hold(placed);
  return true;
}

void ReplaceableFile::Hold(FdGuard& placed) {
  struct stat status {};
  if (fstat(placed.Get(), &status) == 0) FSeen = VersionOf(status);
  FHeld = std::move(placed);
}

bool ReplaceableFile::MayHaveChanged() const {
  const auto now = VersionOf(FPath);
  return !now || *now != FSeen;
}

bool ReplaceExistingFile(const std::string& path, std::string_view bytes, std::string& previous) {
  ReplaceableFile file(path, std::uint64_t{1} << 30);
  return file.Replace(bytes, previous);
}

}  // namespace pictaro::platform

/*
 * Wraps the Linux file calls for the rest of the program: reading, atomic writing, listing, path
 * text and file identity. WriteFileAtomic creates a temporary file beside the target, fills it
 * with WriteAll and lets MoveIntoPlace swap it in, so readers see either the old contents or the
 * new. The path functions work on text alone and never touch the disk. Failures are reported
 * through return values, mostly with errno left for the caller. SyncFileSystemOf keeps state
 * between calls, a held folder guarded by a mutex.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/DirHandle.h"

namespace pictaro::platform {

namespace {

// Used for finding extensions only; the functions that split a path into folder and name look for
// PathDelim alone.
bool IsDelimiter(char c) { return c == PathDelim || c == '\\' || c == ':'; }

// Puts a written temporary file in place of path. A plain rename over an
// existing file makes ext4 flush the new file's data first (milliseconds per
// write); when durability is not asked for, exchanging the two names and
// removing the old file is as atomic for readers and costs no flush.
bool MoveIntoPlace(const std::string& temp, const std::string& path, bool durable) {
  struct stat target {};
  // An exchange needs both names to exist. Because lstat is used, a link at path does not count as
  // a file and goes to the rename below, which replaces the link and not what it points to.
  const bool replacesFile = lstat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
  if (!durable && replacesFile &&
      syscall(SYS_renameat2, AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) ==
          0) {
    unlink(temp.c_str());  // now the previous version
    return true;
  }
  // Also reached when the exchange fails, for instance on a file system that does not support it.
  return rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than asked: if 4 of 10 are accepted, the next pass offers the
    // remaining 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

namespace {

// Creates prefix + 12 random hexadecimal digits exclusively inside dirFd.
int CreateWithRandomSuffix(int dirFd, const std::string& prefix, std::string& temp, unsigned mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    char suffix[24];
    // The mask keeps 48 bits, which is exactly 12 hexadecimal digits, zero-padded.
    std::snprintf(suffix, sizeof suffix, "%012llx",
                  static_cast<unsigned long long>(random & 0xFFFFFFFFFFFFull));
    temp = prefix + suffix;
    const int fd = openat(dirFd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    // Only a name already taken is worth another try; other errors would repeat, so they are
    // returned at once with errno intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

int CreateTemporaryFile(const std::string& path, std::string& temp) {
  // The temporary file lies in the target's own folder because a rename cannot cross file systems.
  // "docs/a.txt" gives "docs/.a.txt." and the digits, and the leading dot keeps it out of
  // ListDirectory.
  return CreateWithRandomSuffix(AT_FDCWD, ExtractFilePath(path) + "." + ExtractFileName(path) + ".",
                                temp, 0666);
}

int CreateTemporaryFileAt(int dirFd, const std::string& name, std::string& temp, unsigned mode) {
  return CreateWithRandomSuffix(dirFd, "." + name + ".", temp, mode);
}

int OpenFolderAt(int parentFd, const char* name, bool create) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  const int fd = openat(parentFd, name, flags);
  if (fd >= 0 || errno != ENOENT || !create) return fd;
  // EEXIST means someone else created the name first. The second open then decides, and its flags
  // still reject a link or a plain file.
  if (mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) return -1;
  return openat(parentFd, name, flags);
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminating NUL, so the string is built from the returned length.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string ExecutableDir() { return ExcludeTrailingDelimiter(ExtractFilePath(ExecutablePath())); }

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path = IncludeTrailingDelimiter(folder);
  while (!name.empty() && name.front() == PathDelim) name.remove_prefix(1);
  path += name;
  return path;
}

std::string IncludeTrailingDelimiter(std::string_view folder) {
  std::string path(folder);
  // An empty folder becomes a lone delimiter, so JoinPath with an empty folder gives a path from
  // the root, not a relative one.
  if (path.empty() || path.back() != PathDelim) path += PathDelim;
  return path;
}

std::string ExcludeTrailingDelimiter(std::string_view folder) {
  // A lone delimiter is kept, since removing it would turn the root folder into an empty path.
  if (folder.size() > 1 && folder.back() == PathDelim) folder.remove_suffix(1);
  return std::string(folder);
}

std::string ExtractFileExt(std::string_view name) {
  // Searches from the end, so "a.tar.gz" gives ".gz", and stops at a delimiter, so the dot in
  // "dir.d/name" is not taken for an extension. A name like ".profile" counts as all extension.
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') return std::string(name.substr(i));
    if (IsDelimiter(name[i])) break;
  }
  return {};
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
  // The length is 0 for a name without an extension, in which case ext is simply appended.
  const size_t extLength = ExtractFileExt(name).size();
  std::string result(name.substr(0, name.size() - extLength));
  result += ext;
  return result;
}

std::string ExtractFileName(std::string_view path) {
  const size_t slash = path.rfind(PathDelim);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const size_t slash = path.rfind(PathDelim);
  // Keeps the final delimiter, so this result followed by ExtractFileName gives the original path
  // again.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // A symbolic link is not followed, so a link to a file gives false; DirectoryExists treats links
  // to folders the same way.
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadFileTail(const std::string& path, std::size_t maxBytes, std::string& out) {
  // The non-blocking open returns at once on a named pipe, which the type check below then turns
  // away.
  FdGuard fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (fd.Get() < 0) return false;
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // With a size of 1000 and maxBytes of 300 the read starts at 700. A file no larger than maxBytes
  // is read from 0, which also avoids an unsigned wrap.
  const std::uint64_t start = size > maxBytes ? size - maxBytes : 0;
  out.resize(static_cast<size_t>(size - start));
  size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t n = pread(fd.Get(), out.data() + filled, out.size() - filled,
                            static_cast<off_t>(start + filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // the file shrank while being read
    filled += static_cast<size_t>(n);
  }
  out.resize(filled);
  return true;
}

std::vector<DirEntry> ListDirectory(const std::string& folder) {
  std::vector<DirEntry> entries;
  const DirHandle dir = OpenDir(folder);
  // A folder that cannot be opened gives the same empty list as one with no entries.
  if (!dir) return entries;
  const int dirFd = dirfd(dir.get());
  while (const dirent* item = readdir(dir.get())) {
    if (item->d_name[0] == '.') continue;  // hidden, and "." and ".."
    struct stat st {};
    // An entry removed since it was listed is passed over. Links are examined themselves, so the
    // type check below drops them.
    if (fstatat(dirFd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;  // system entries
    entries.push_back({item->d_name, S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size),
                       static_cast<std::int64_t>(st.st_mtim.tv_sec)});
  }
  return entries;
}

bool CreateDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool ForceDirectories(const std::string& path) {
  const std::string folder = ExcludeTrailingDelimiter(path);
  if (folder.empty() || DirectoryExists(folder)) return !folder.empty();
  const std::string parent = ExcludeTrailingDelimiter(ExtractFilePath(folder));
  // The recursion ends at an existing folder, an empty parent or the root, whose parent is itself.
  // Its result is not needed: if a parent is missing, the mkdir below fails.
  if (!parent.empty() && parent != folder) ForceDirectories(parent);
  // EEXIST is accepted because another process may have made the folder meanwhile; the last check
  // rejects a file or link of that name.
  return (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) && DirectoryExists(folder);
}

bool DeleteFileIfExists(const std::string& path) {
  // A file that was not there counts as success, since the name is free either way.
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  // Only these two errors mean the call is not supported. Others, such as EEXIST for a taken name,
  // are real failures and must not reach the fallback.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without renameat2: a hard link never replaces its target.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, bool durable) {
  const std::string folder = ExtractFilePath(path);
  std::string temp;
  FdGuard fd(CreateTemporaryFile(path, temp));
  if (fd.Get() < 0) return false;
  // With durable set, the data must be on disk before the name changes, or a crash could leave the
  // new name on an incomplete file.
  const bool written = WriteAll(fd.Get(), bytes) && (!durable || fsync(fd.Get()) == 0);
  // Close stands first so that it runs even after a failed write, and its own failure also keeps
  // the file from being put in place.
  if (!fd.Close() || !written || !MoveIntoPlace(temp, path, durable)) {
    // The unlink may change errno, so the cause of the failure is kept for the caller.
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return false;
  }
  if (durable) {
    // The rename is a change to the folder, which has to be synced on its own. A failure here does
    // not change the result, as the new file is already in place.
    FdGuard dirFd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0) fsync(dirFd.Get());
  }
  return true;
}

bool SyncFileSystemOf(const std::string& folder) {
  // A sync comes with every batch of files: a folder of the file system last
  // synced is held open, so that the next sync of it opens nothing.
  static std::mutex lock;
  static FdGuard held;
  const std::lock_guard<std::mutex> guard(lock);
  struct stat named {};
  struct stat kept {};
  if (stat(folder.c_str(), &named) != 0 || !S_ISDIR(named.st_mode)) return false;
  // syncfs covers the whole file system, so any folder on the same device serves. The held one is
  // replaced only when the device differs or it can no longer be examined.
  if (!held.Valid() || fstat(held.Get(), &kept) != 0 || kept.st_dev != named.st_dev) {
    held.Reset(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  return held.Valid() && syncfs(held.Get()) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::uint64_t maxBytes) {
  // Non-blocking open, so a named pipe in place of a file cannot stall the reader.
  const FdGuard fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  return fd.Valid() && ReadWholeOpenFile(fd.Get(), out, maxBytes);
}

bool ReadWholeOpenFile(int fd, std::string& out, std::uint64_t maxBytes) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    errno = EFBIG;
    return false;
  }
  // A regular file reads short only at its end: asking for one byte more than
  // its size reads it whole in one call.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t filled = 0;
  for (;;) {
    const ssize_t n =
        pread(fd, out.data() + filled, out.size() - filled, static_cast<off_t>(filled));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<size_t>(n);
    // Checked again after each read because the file may have grown past the limit since fstat.
    // After a failure out may hold partial data.
    if (filled > maxBytes) {
      errno = EFBIG;
      return false;
    }
    if (filled < out.size()) break;
    out.resize(out.size() * 2);  // the file grew while being read
  }
  out.resize(filled);
  return true;
}

std::optional<FileVersion> VersionOf(const std::string& path) {
  struct stat st {};
  // For a symbolic link this describes the link itself, not its target.
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  return VersionOf(st);
}

FileVersion VersionOf(const struct stat& status) {
  // The size and the nanosecond time catch a rewrite in place, the inode a replacement by another
  // file.
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec),
          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

bool NameLeadsTo(const std::string& path, int fd) {
  struct stat held {};
  struct stat named {};
  // True only while path still names the very file open as fd. A missing path, a negative fd, or a
  // link at path that leads to the file all give false.
  return fd >= 0 && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace pictaro::platform

#include "platform/Trash.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/Files.h"
#include "platform/UserFolders.h"

namespace pictaro::platform {

namespace {

constexpr std::string_view InfoSuffix = ".trashinfo";
constexpr int MaxNameAttempts = 1000;

// A folder of the user's own: another user must not be able to read what is
// trashed into it.
bool OwnedByUser(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && st.st_uid == geteuid();
}

bool IsPlainByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.!~*'()/").find(static_cast<char>(c)) != std::string_view::npos;
}

// A path as the info file records it: URL escapes for every byte but the
// unreserved ones and "/".
std::string EscapePath(std::string_view path) {
  std::string escaped;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPlainByte(byte)) {
      escaped += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      escaped += hex;
    }
  }
  return escaped;
}

std::string InfoText(const std::string& originalPath) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + EscapePath(originalPath) + "\nDeletionDate=" + date + "\n";
}

// The n-th candidate name in the trash for base: base itself, then base.2,
// base.3, ...; short enough that its info file name fits in a folder entry, cut
// at a character boundary.
std::string CandidateName(const std::string& base, int n) {
  const std::string suffix = n == 1 ? std::string() : "." + std::to_string(n);
  const size_t room = NAME_MAX - InfoSuffix.size() - suffix.size();
  size_t length = base.size();
  if (length > room) {
    length = room;
    while (length > 0 && (static_cast<unsigned char>(base[length]) & 0xC0) == 0x80) --length;
  }
  return base.substr(0, length) + suffix;
}

bool RenameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (syscall(SYS_renameat2, fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without renameat2: look first (the trash is the user's own).
  struct stat st {};
  if (fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0;
}

bool WriteInfo(int infoFd, const std::string& infoName, const std::string& text) {
  const FdGuard fd(
      openat(infoFd, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.Valid()) return false;
  const bool written =
      write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (!written) unlinkat(infoFd, infoName.c_str(), 0);
  return written;
}

// The item to trash: its folder (resolved) and its own name.
struct Item {
  std::string Folder;  // absolute, without links, no trailing separator ("/" for the root)
  std::string Name;
  dev_t Device = 0;

  std::string FullPath() const { return (Folder == "/" ? "" : Folder) + "/" + Name; }
};

bool FindItem(const std::string& path, Item& item) {
  const std::string trimmed = ExcludeTrailingDelimiter(path);
  item.Name = ExtractFileName(trimmed);
  if (item.Name.empty() || item.Name == "." || item.Name == "..") return false;
  const std::string folder = ExtractFilePath(trimmed);
  char resolved[PATH_MAX];
  if (!realpath(folder.empty() ? "." : folder.c_str(), resolved)) return false;
  item.Folder = resolved;
  struct stat st {};
  struct stat folderSt {};
  if (lstat(item.FullPath().c_str(), &st) != 0 || stat(item.Folder.c_str(), &folderSt) != 0)
    return false;
  item.Device = st.st_dev;
  // A mount point cannot be moved into any trash.
  return folderSt.st_dev == st.st_dev;
}

// Moves the item into the trash folder trashFd: the info file first, created
// exclusively so that two trashings never share a name, then the item itself.
bool MoveIntoTrash(const Item& item, int trashFd, const std::string& recordedPath) {
  const FdGuard files(OpenFolderAt(trashFd, "files", true));
  const FdGuard info(OpenFolderAt(trashFd, "info", true));
  const FdGuard from(open(item.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!files.Valid() || !info.Valid() || !from.Valid()) return false;
  const std::string text = InfoText(recordedPath);
  for (int n = 1; n <= MaxNameAttempts; ++n) {
    const std::string name = CandidateName(item.Name, n);
    const std::string infoName = name + std::string(InfoSuffix);
    if (!WriteInfo(info.Get(), infoName, text)) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (RenameNoReplaceAt(from.Get(), item.Name, files.Get(), name)) return true;
    const int error = errno;
    unlinkat(info.Get(), infoName.c_str(), 0);
    if (error != EEXIST && error != ENOTEMPTY) return false;
  }
  return false;
}

// The top directory (mount point) of the item's file system.
std::string TopDirOf(const Item& item) {
  std::string dir = item.Folder;
  while (dir != "/") {
    std::string parent = ExcludeTrailingDelimiter(ExtractFilePath(dir));
    if (parent.empty()) parent = "/";
    struct stat st {};
    if (stat(parent.c_str(), &st) != 0 || st.st_dev != item.Device) break;
    dir = parent;
  }
  return dir;
}

// topDir/.Trash/UID when topDir/.Trash is a real folder with the sticky bit,
// else topDir/.Trash-UID; -1 when neither can be used.
int OpenTopDirTrash(int topFd) {
  const std::string uid = std::to_string(geteuid());
  struct stat shared {};
  if (fstatat(topFd, ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
      (shared.st_mode & S_ISVTX) != 0) {
    const FdGuard sharedFd(OpenFolderAt(topFd, ".Trash", false));
    if (sharedFd.Valid()) {
      const int fd = OpenFolderAt(sharedFd.Get(), uid.c_str(), true);
      if (fd >= 0 && OwnedByUser(fd)) return fd;
      if (fd >= 0) close(fd);
    }
  }
  const int fd = OpenFolderAt(topFd, (".Trash-" + uid).c_str(), true);
  if (fd >= 0 && OwnedByUser(fd)) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

bool TrashUnderTopDir(const Item& item, const std::string& topDir) {
  char resolved[PATH_MAX];
  if (!realpath(topDir.c_str(), resolved)) return false;
  const std::string top = IncludeTrailingDelimiter(resolved);
  const std::string full = item.FullPath();
  if (full.compare(0, top.size(), top) != 0) return false;
  const FdGuard topFd(open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!topFd.Valid()) return false;
  const FdGuard trash(OpenTopDirTrash(topFd.Get()));
  // Recorded relative to the top directory, so the trash stays right wherever
  // the file system is mounted next time.
  return trash.Valid() && MoveIntoTrash(item, trash.Get(), full.substr(top.size()));
}

}  // namespace

std::string HomeTrashDir() { return JoinPath(DataHome(), "Trash"); }

bool DeleteToTopDirTrash(const std::string& path, const std::string& topDir) {
  Item item;
  return FindItem(path, item) && TrashUnderTopDir(item, topDir);
}

bool DeleteToRecycleBin(const std::string& path) {
  Item item;
  if (!FindItem(path, item)) return false;
  const std::string homeTrash = HomeTrashDir();
  const std::string dataHome = ExtractFilePath(homeTrash);
  ForceDirectories(dataHome);
  const FdGuard dataFd(open(dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat dataSt {};
  if (dataFd.Valid() && fstat(dataFd.Get(), &dataSt) == 0 && dataSt.st_dev == item.Device) {
    const FdGuard trash(OpenFolderAt(dataFd.Get(), "Trash", true));
    return trash.Valid() && OwnedByUser(trash.Get()) &&
           MoveIntoTrash(item, trash.Get(), item.FullPath());
  }
  return TrashUnderTopDir(item, TopDirOf(item));
}

}  // namespace pictaro::platform

// Paths and files as the program sees them: paths are built by concatenating a
// folder that ends with the separator and a name; every write that matters is
// atomic; listings leave out hidden entries and anything that is not a plain
// file or folder (symbolic links included), so the program never follows a link
// placed in its folders.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro::platform {

inline constexpr char PathDelim = '/';

// Full path of the running executable and its folder (no trailing separator).
std::string ExecutablePath();
std::string ExecutableDir();

// Folder + name, with exactly one separator between them.
std::string JoinPath(std::string_view folder, std::string_view name);
std::string IncludeTrailingDelimiter(std::string_view folder);
std::string ExcludeTrailingDelimiter(std::string_view folder);

// The extension of a name: the text from its last '.', provided no '/', '\'
// or ':' follows that dot; empty otherwise.
std::string ExtractFileExt(std::string_view name);
// Replaces the extension, or appends ext when the name has none.
std::string ChangeFileExt(std::string_view name, std::string_view ext);
// The part after the last separator, and the part up to and including it.
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);

bool FileExists(const std::string& path);       // a regular file (links not followed)
bool DirectoryExists(const std::string& path);  // a folder (links not followed)

// The last bytes of a regular file, at most maxBytes of them (the whole file
// when it is smaller); a link is not followed. False (errno set; EINVAL when
// it is not a regular file) when it cannot be read.
[[nodiscard]] bool ReadFileTail(const std::string& path, std::size_t maxBytes, std::string& out);

struct DirEntry {
  std::string Name;
  bool IsDir = false;
  std::uint64_t Size = 0;
  std::int64_t ModifiedSec = 0;  // seconds since the epoch
};

// The plain files and folders of a folder, in the order the file system gives
// them; "." and "..", hidden names and system entries are left out. A folder that
// cannot be read gives an empty list.
std::vector<DirEntry> ListDirectory(const std::string& folder);

// Creates one folder; false when it exists already or cannot be created.
[[nodiscard]] bool CreateDir(const std::string& path);
// Creates a folder and every missing folder above it; true when the folder exists
// afterwards (a link to a folder does not count).
bool ForceDirectories(const std::string& path);

// Deletes a file. A missing file is no error: true unless the file exists and
// could not be deleted.
bool DeleteFileIfExists(const std::string& path);

// Renames, never replacing an existing target: false when the target exists
// (errno EEXIST) or the rename fails.
[[nodiscard]] bool RenameNoReplace(const std::string& from, const std::string& to);

// Creates a new hidden file beside path for writing (and reading), ".NAME." and
// a random suffix that nobody can predict, with the mode a new file gets (0666
// less the umask); its name goes to temp. An entry already there is never followed or
// reused. -1 (errno set) on failure.
int CreateTemporaryFile(const std::string& path, std::string& temp);
// The same for a file name inside the open folder dirFd, with the given mode
// (less the umask); temp is the temporary file's name inside that folder.
int CreateTemporaryFileAt(int dirFd, const std::string& name, std::string& temp,
                          unsigned mode = 0666);

// Opens the folder name inside the open folder parentFd, never through a
// symbolic link, and creates it (readable by the user only) when it is missing
// and create is set. -1 (errno set) on failure.
int OpenFolderAt(int parentFd, const char* name, bool create);

// An open file descriptor, closed when the guard goes.
class FdGuard {
 public:
  explicit FdGuard(int fd = -1) : FFd(fd) {}
  ~FdGuard() {
    if (FFd >= 0) ::close(FFd);
  }
  FdGuard(FdGuard&& other) noexcept : FFd(other.Release()) {}
  FdGuard& operator=(FdGuard&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int Get() const { return FFd; }
  bool Valid() const { return FFd >= 0; }
  // Closes now and reports whether the close succeeded.
  bool Close() { return ::close(Release()) == 0; }
  // Hands the descriptor over to the caller.
  int Release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
  }
  // Closes the descriptor held, if any, and holds fd instead.
  void Reset(int fd = -1) {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
  }

 private:
  int FFd;
};

// Writes all of bytes to fd; false (errno set) when it cannot.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// Writes the whole file atomically: a hidden temporary file in the same folder,
// written and closed (and synced to disk when durable is true), then renamed over
// the target. On any failure the previous file is untouched, the temporary file
// is removed, errno tells why and the result is false.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view bytes,
                                   bool durable = false);

// Brings everything written on the file system that holds the folder to disk:
// one sync for a batch of files written without one. A folder of the file
// system last synced stays open, so the next sync of it opens nothing. False
// when the folder cannot be opened or the sync fails.
[[nodiscard]] bool SyncFileSystemOf(const std::string& folder);

// Reads a whole regular file of at most maxBytes. False (errno set; EFBIG when
// larger, EISDIR or EINVAL when it is not a regular file) when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& out,
                                 std::uint64_t maxBytes = std::uint64_t{1} << 30);

// The same through an open descriptor, from the file's first byte whatever the
// descriptor's offset.
[[nodiscard]] bool ReadWholeOpenFile(int fd, std::string& out,
                                     std::uint64_t maxBytes = std::uint64_t{1} << 30);

// What tells one version of a file from another without reading it: the file
// itself (an atomic rewrite makes a new one), its size and its modification
// time. A write in place that keeps the size within the file system's tick of
// time goes unseen.
struct FileVersion {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  std::int64_t ModifiedSec = 0;
  std::int64_t ModifiedNsec = 0;
  bool operator==(const FileVersion&) const = default;
};

// Of whatever holds the name (a link is not followed); none when nothing does.
std::optional<FileVersion> VersionOf(const std::string& path);
FileVersion VersionOf(const struct stat& status);

// Whether the name still leads to the file open at fd: neither replaced nor
// gone (a link in its place is not followed).
bool NameLeadsTo(const std::string& path, int fd);

}  // namespace pictaro::platform

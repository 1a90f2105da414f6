// Paths and files as the program sees them: paths are built by concatenating a
// folder that ends with the separator and a name; every write that matters is
// atomic; listings leave out hidden entries and anything that is not a plain
// file or folder (symbolic links included), so the program never follows a link
// placed in its folders.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Creates a new hidden file beside path for writing, ".NAME." and a random
// suffix that nobody can predict, with the mode a new file gets (0666 less the
// umask); its name goes to temp. An entry already there is never followed or
// reused. -1 (errno set) on failure.
int CreateTemporaryFile(const std::string& path, std::string& temp);

// Writes the whole file atomically: a hidden temporary file in the same folder,
// written and closed (and synced to disk when durable is true), then renamed over
// the target. On any failure the previous file is untouched, the temporary file
// is removed, errno tells why and the result is false.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view bytes,
                                   bool durable = false);

// Puts bytes in place of an existing file in one exchange of names and hands
// back the bytes that file held. The file is never created: when it is gone
// (another program deleted it) the result is false with errno ENOENT, and
// nothing is left behind. False (errno set) too when it cannot be written.
[[nodiscard]] bool ReplaceExistingFile(const std::string& path, std::string_view bytes,
                                       std::string& previous);

// Reads a whole regular file of at most maxBytes. False (errno set; EFBIG when
// larger, EISDIR or EINVAL when it is not a regular file) when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& out,
                                 std::uint64_t maxBytes = std::uint64_t{1} << 30);

}  // namespace pictaro::platform

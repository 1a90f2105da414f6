/*
 * Turns a request path into a list of names and walks them from an open root folder to the bytes
 * of one regular file. ParseSitePath settles the names by text alone, and ReadSiteFile then opens
 * them one at a time, each relative to the descriptor of the folder before it. The walk holds one
 * folder descriptor at a time in Fd, so an early return leaks nothing. Failures come back as a
 * SiteStatus rather than an exception, and ContentTypeOf works on the name that was finally
 * served.
 */
#include "outside/website/SiteFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/Text.h"

namespace website {

namespace {

// A descriptor, closed when it goes or is replaced.
class Fd {
 public:
  explicit Fd(int fd) : FFd(fd) {}
  ~Fd() { Reset(-1); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return FFd; }
  // Closes the descriptor held so far, so a caller must be done with it; -1 leaves the object
  // empty.
  void Reset(int fd) {
    if (FFd >= 0) close(FFd);
    FFd = fd;
  }

 private:
  int FFd;
};

// The test for a leading dot covers ".", ".." and hidden names at once. A NUL is refused because
// the system calls take C strings and would see only the part before it.
bool AcceptableName(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('\0') == std::string_view::npos;
}

SiteFile Status(SiteStatus status) {
  SiteFile file;
  file.Status = status;
  return file;
}

// Why a folder on the way could not be opened: a link (also one that was put
// there after it was looked at) or a folder the server may not read is
// refused; anything else is not there.
SiteStatus FolderFailure(int folder, const std::string& name, int error) {
  // With O_DIRECTORY and O_NOFOLLOW together, Linux reports a link as ENOTDIR, the same as a plain
  // file, so the name is looked at again to tell them apart. The error arrives by value, so this
  // call cannot overwrite it.
  struct stat st {};
  const bool link =
      fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  return link || error == ELOOP || error == EACCES || error == EPERM ? SiteStatus::Refused
                                                                     : SiteStatus::NotFound;
}

bool ReadAll(int fd, std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // End of file before the buffer is full counts as failure, so a file cut short meanwhile is
    // not served in part.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::optional<SitePath> ParseSitePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  SitePath result;
  result.Folder = path.back() == '/';
  // At the top of each pass path starts with "/". For "/a//b/" the passes give "a", an empty name,
  // "b" and an empty name, so Names is {a, b} and Folder is true.
  while (!path.empty()) {
    path.remove_prefix(1);  // the '/'
    const std::size_t end = path.find('/');
    const std::string_view name = path.substr(0, end);
    path.remove_prefix(end == std::string_view::npos ? path.size() : end);
    if (name.empty()) continue;
    if (!AcceptableName(name)) return std::nullopt;
    result.Names.emplace_back(name);
  }
  return result;
}

SiteFile ReadSiteFile(int rootFd, const SitePath& path, std::uint64_t maxBytes) {
  std::vector<std::string> names = path.Names;
  const bool folderAsked = path.Folder || names.empty();
  if (folderAsked) names.emplace_back(IndexPage);

  // A duplicate, because the walk closes each folder it leaves and rootFd must stay open for later
  // requests.
  Fd folder(fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
  if (folder.Get() < 0) return Status(SiteStatus::NotFound);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const int next =
        openat(folder.Get(), names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return Status(FolderFailure(folder.Get(), names[i], errno));
    folder.Reset(next);
  }

  // The last name: looked at first, so that nothing but a plain file is ever
  // opened, then opened without following a link and checked to be the same.
  const std::string& name = names.back();
  struct stat seen {};
  if (fstatat(folder.Get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
    return Status(SiteStatus::NotFound);
  // When the index page itself turns out to be a folder the answer is NotFound; IsFolder would
  // make the server redirect to an address that already names a folder.
  if (S_ISDIR(seen.st_mode))
    return Status(folderAsked ? SiteStatus::NotFound : SiteStatus::IsFolder);
  if (!S_ISREG(seen.st_mode) || static_cast<std::uint64_t>(seen.st_size) > maxBytes)
    return Status(SiteStatus::Refused);
  // O_NONBLOCK keeps the open from waiting if a named pipe has taken the name since it was looked
  // at.
  Fd file(openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (file.Get() < 0 || fstat(file.Get(), &opened) != 0) return Status(SiteStatus::NotFound);
  // Device and inode together identify a file. The size is tested again because the file may have
  // grown between the two looks.
  if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino || !S_ISREG(opened.st_mode) ||
      static_cast<std::uint64_t>(opened.st_size) > maxBytes)
    return Status(SiteStatus::Refused);

  SiteFile result;
  result.Bytes.resize(static_cast<std::size_t>(opened.st_size));
  if (!ReadAll(file.Get(), result.Bytes)) return Status(SiteStatus::NotFound);
  result.Status = SiteStatus::Found;
  result.Name = name;
  return result;
}

std::string_view ContentTypeOf(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".svg", "image/svg+xml"},
  };
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    // The last dot decides, and the extension is lowered first: "a.b.PNG" gives ".png".
    std::string ext(name.substr(dot));
    for (char& c : ext) c = pictaro::ToLowerAscii(c);
    for (const auto& [suffix, type] : types) {
      if (ext == suffix) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace website

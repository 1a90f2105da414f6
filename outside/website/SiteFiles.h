// The files of the local web site: which names a request path asks for, reading
// one below the site's folder without ever leaving it, and the content type of
// a name. No HTTP here, so the rules are tested and fuzzed on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace website {

// A request path as names below the site's folder.
struct SitePath {
  std::vector<std::string> Names;  // folders, then the file (none: the root)
  bool Folder = false;             // the path ends in "/": that folder's index page
};

// The names of a percent-decoded request path. Nothing when the path does not
// start with "/" or a name is "." or "..", starts with "." (hidden files are not
// served) or holds a NUL byte. Empty names ("//") are skipped.
std::optional<SitePath> ParseSitePath(std::string_view path);

// The page a folder's address shows.
inline constexpr std::string_view IndexPage = "index.html";

enum class SiteStatus { Found, NotFound, Refused, IsFolder };

struct SiteFile {
  SiteStatus Status = SiteStatus::NotFound;
  std::string Bytes;  // the file's contents when found
  std::string Name;   // the name served (the index page for a folder)
};

// Reads the file a path names below the folder rootFd. Each name is opened
// below the previous one without following symbolic links, so nothing outside
// the folder is ever reached: a link is refused wherever it points, and so is
// anything that is neither a folder nor a regular file, and a file larger than
// maxBytes. A folder asked for without a final "/" gives IsFolder.
SiteFile ReadSiteFile(int rootFd, const SitePath& path, std::uint64_t maxBytes);

// The content type sent for a file name, by its extension.
std::string_view ContentTypeOf(std::string_view name);

}  // namespace website

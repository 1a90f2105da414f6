#include "gallery/Indexer.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "gallery/Util.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "projects/ProjectFolder.h"

namespace pictaro {

namespace {

using platform::DirEntry;
using platform::ListDirectory;

constexpr const char* Header =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
    "<html>\r\n"
    "<body BGCOLOR=\"#FFFFFF\" LEFTMARGIN=\"0\" RIGHTMARGIN=\"0\" TOPMARGIN=\"0\" "
    "BOTTOMMARGIN=\"0\">\r\n"
    "<center>\r\n";
constexpr const char* Footer = "</center></body></html>\r\n";

// pictureList is "," + the picture extensions + ",", upper-cased: a list typed
// in lower case in the options must not have every picture renamed. E, the
// extension without its dot, is a picture's when "," + E + "," occurs in it.
bool HasPictureExtension(const std::string& name, const std::string& pictureList) {
  std::string ext = UpperAscii(platform::ExtractFileExt(name));
  if (!ext.empty()) ext.erase(0, 1);
  return pictureList.find("," + ext + ",") != std::string::npos;
}

// First pass. A delete or rename that fails (the download manager may still hold
// the file) leaves the file as it is; it is then listed under its current name.
void TidyFolder(const std::string& folder, const std::string& imgExt) {
  const std::string pictureList = "," + UpperAscii(imgExt) + ",";
  for (const DirEntry& entry : ListDirectory(folder)) {
    if (entry.IsDir) continue;
    const std::string path = folder + entry.Name;
    if (UpperAscii(platform::ExtractFileExt(entry.Name)) == ".NFO") {
      platform::DeleteFileIfExists(path);
    } else if (IsProjectFileName(entry.Name)) {
      continue;
    } else if (!HasPictureExtension(entry.Name, pictureList)) {
      [[maybe_unused]] const bool renamed =
          platform::RenameNoReplace(path, UniqueFileName(path + ".gif"));
    }
  }
}

// Names come from web addresses: markup characters become entities, so that a
// name can neither end its attribute nor open a tag.
std::string HtmlEscape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// In a file address "#" and "?" would end the path and "%" would start an
// escape; these three are percent-encoded, everything else stays as it is.
std::string PercentEncodePath(const std::string& path) {
  std::string encoded;
  encoded.reserve(path.size());
  for (char c : path) {
    switch (c) {
      case '%':
        encoded += "%25";
        break;
      case '#':
        encoded += "%23";
        break;
      case '?':
        encoded += "%3F";
        break;
      default:
        encoded += c;
    }
  }
  return encoded;
}

// " (12.5 Kb)": the size in Kb with one decimal, halves rounded up, in whole
// numbers so that no size is off by a binary fraction.
std::string SizeText(std::uint64_t size, const std::string& separator) {
  const std::uint64_t tenths = size / 1024 * 10 + (size % 1024 * 10 + 512) / 1024;
  return " (" + std::to_string(tenths / 10) + separator + std::to_string(tenths % 10) + " Kb)";
}

// One entry, without line breaks: the anchor around the thumbnail.
void AppendEntry(std::string& page, const std::string& folder, const DirEntry& entry,
                 const std::string& thumbSize, const std::string& separator) {
  const std::string reference = HtmlEscape(PercentEncodePath(folder + entry.Name));
  page += "<a href=\"file://" + reference + "\">";
  page += "<img src=\"file://" + reference + "\"";
  page += " width=\"" + thumbSize + "\"";
  page += " height=\"" + thumbSize + "\"";
  page += " border=\"0\" VSPACE=\"2\" HSPACE=\"3\"";
  page += " alt=\"" + HtmlEscape(entry.Name);
  page += HtmlEscape(SizeText(entry.Size, separator)) + "\"></a>";
}

// Second pass: every remaining file but the project file, in the order the file
// system gives them.
void ListPictures(std::string& page, const std::string& folder, int thumbSize,
                  const std::string& separator, std::vector<std::string>& listed) {
  const std::string size = std::to_string(thumbSize);
  for (const DirEntry& entry : ListDirectory(folder)) {
    if (entry.IsDir || IsProjectFileName(entry.Name)) continue;
    AppendEntry(page, folder, entry, size, separator);
    listed.push_back(entry.Name);
  }
}

}  // namespace

int MakeIndexPage(const std::string& folder, int thumbSize, const TIndexPageOptions& options) {
  std::string page = Header;
  std::vector<std::string> listed;
  if (!folder.empty() && folder != "/") {
    const std::string projectFolder = platform::IncludeTrailingDelimiter(folder);
    const std::string separator = options.DecimalSeparator.empty()
                                      ? std::string(std::localeconv()->decimal_point)
                                      : options.DecimalSeparator;
    TidyFolder(projectFolder, options.ImgExt);
    ListPictures(page, projectFolder, thumbSize, separator, listed);
  }
  const int count = static_cast<int>(listed.size());
  page += Footer;
  if (!platform::WriteFileAtomic(options.IndexFile, page))
    throw Exception(
        Format("Cannot create file %s. %s", options.IndexFile.c_str(), std::strerror(errno)));
  if (options.SetStatusText)
    options.SetStatusText(
        Format("%d picture(s) of %d", count, std::max(count, options.CountLimit)));
  if (options.Listed) *options.Listed = std::move(listed);
  return count;
}

}  // namespace pictaro

// Readers of the formats a drop on the project list can carry, each turning the
// raw bytes of one format into addresses. They take any bytes: nothing here
// fails on malformed data, it only yields fewer addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

// The text before its first NUL, without leading and trailing characters of
// code 32 or less.
std::string CleanText(std::string_view text);

// The lines of a text that ends at its first NUL, split at CR, LF or CR LF; a
// line break at the end does not start another line. The lines view the text.
class LineReader {
 public:
  explicit LineReader(std::string_view text);
  // The next line; false after the last.
  bool Next(std::string_view& line);

 private:
  std::string_view FRest;
};

// "TEXT": the lines that parse as valid URLs, trimmed, in their order; https
// addresses among them only when knowsHttps.
std::vector<std::string> TextUrls(std::string_view text, bool knowsHttps = false);

// "HTML Format": the links of the block's fragment, resolved against its
// SourceURL, sorted and without duplicates. The header before the block's first
// "<" gives StartHTML, EndHTML, StartFragment and EndFragment as 0-based byte
// offsets into the block; a missing or non-numeric value, or -1, gives no links.
// Offsets outside the block are taken as its nearest end.
std::vector<std::string> HtmlFormatLinks(std::string_view block);

// "Netscape Image Format": the address after the number of bytes that the
// 32-bit little-endian count at offset 36 skips, cleaned. Nothing for a block
// too short to hold the count.
std::optional<std::string> NetscapeImageText(std::string_view block);

// "FileContents" of a dragged shortcut: the value of its first line named "URL"
// (NAME=VALUE, the name in any letter case) when it is a valid URL (an https
// one only when knowsHttps).
std::optional<std::string> FileContentsUrl(std::string_view contents, bool knowsHttps = false);

// Whether a file name ends in ".url" in any letter case.
bool IsShortcutName(std::string_view fileName);
// The largest shortcut file read; a larger one gives no address.
inline constexpr std::uint64_t ShortcutFileMax = std::uint64_t{1} << 20;
// The address of a shortcut file: the value "URL" of its section
// "InternetShortcut"; empty when the file, the section or the value is missing.
std::string ShortcutFileUrl(const std::string& fileName);
// The addresses of the shortcut files among dropped files, in their order;
// other files, missing ones and shortcuts without an address give none.
std::vector<std::string> ShortcutUrls(const std::vector<std::string>& fileNames);

}  // namespace pictaro

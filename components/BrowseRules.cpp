/*
 * Turns the picker's enum values into shell numbers and applies its path rules, all without
 * keeping state. The numbers come from tables indexed by enumerator position, so tables and enums
 * must keep the same order. NearestExistingFolder is the one rule here that asks whether a folder
 * exists, climbing with ExtractFileDir, while the others work on the text alone.
 */
#include "components/BrowseRules.h"

#include <array>
#include <vector>

#include "platform/Files.h"

namespace pictaro {

namespace {

constexpr std::array<unsigned, 6> ShellFlagValues = {
    0x0001,  // bfFileSysDirsOnly: only file-system folders
    0x0002,  // bfDontGoBelowDomain
    0x0004,  // bfStatusText: the dialog has a status line
    0x0008,  // bfFileSysAncestors
    0x1000,  // bfBrowseForComputer
    0x2000,  // bfBrowseForPrinter
};

// The numbers jump from 11 to 16, so an enumerator cannot serve as its own number:
// foDesktopDirectory is at position 12 and maps to 16.
constexpr std::array<int, 18> SpecialFolderIds = {
    0,                // foDesktop
    NoSpecialFolder,  // foDesktopExpanded
    2,                // foPrograms
    3,                // foControlPanel
    4,                // foPrinters
    5,                // foPersonal
    6,                // foFavorites
    7,                // foStartup
    8,                // foRecent
    9,                // foSendto
    10,               // foRecycleBin
    11,               // foStartMenu
    16,               // foDesktopDirectory
    17,               // foMyComputer
    18,               // foNetwork
    19,               // foNetworkNeighborhood
    20,               // foFonts
    21,               // foTemplates
};

// Characters of a UTF-8 text: its bytes that do not continue a sequence.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // A continuation byte has the form 10xxxxxx, so a two-byte letter such as "é" adds one.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string Join(const std::vector<std::string_view>& parts, char separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

}  // namespace

unsigned ShellBrowseFlags(TBrowseInfoFlagSet flags) {
  unsigned value = 0;
  for (std::size_t i = 0; i < ShellFlagValues.size(); ++i) {
    // The enumerator's position picks the value: bfFileSysDirsOnly with bfStatusText gives 0x0001
    // | 0x0004 = 0x0005.
    if (flags.Contains(static_cast<TBrowseInfoFlags>(i))) value |= ShellFlagValues[i];
  }
  return value;
}

int SpecialFolderId(TSHFolders folder) {
  // at() throws std::out_of_range for a value cast from outside the enum.
  return SpecialFolderIds.at(static_cast<std::size_t>(folder));
}

std::string ShortenPath(std::string_view path, char separator, std::string_view filler,
                        std::size_t limit) {
  if (CharacterCount(path) <= limit) return std::string(path);

  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(separator, start);
    parts.push_back(path.substr(start, end == std::string_view::npos ? path.npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // With fewer than three parts there is no middle to replace, so the path is returned although it
  // exceeds the limit.
  if (parts.size() < 3) return std::string(path);

  parts[1] = filler;
  std::string result = Join(parts, separator);
  // An absolute path has an empty first part. With limit 14 and filler "...",
  // "/home/user/docs/file" becomes "/.../user/docs/file" (19), then "/.../docs/file" (14), which
  // fits.
  while (CharacterCount(result) > limit && parts.size() > 3) {
    parts.erase(parts.begin() + 2);
    result = Join(parts, separator);
  }
  return result;
}

std::string ExtractFileDir(std::string_view path) {
  return platform::ExcludeTrailingDelimiter(platform::ExtractFilePath(path));
}

std::string NearestExistingFolder(std::string_view value) {
  std::string candidate = platform::ExcludeTrailingDelimiter(value);
  for (;;) {
    const std::string parent = ExtractFileDir(candidate);
    // A path that is its own parent, such as "/", ends the climb without an existence test.
    if (parent == candidate) break;
    // The separator makes a link to a folder count as the folder it leads to.
    if (platform::DirectoryExists(candidate + platform::PathDelim)) break;
    candidate = parent;
  }
  return candidate;
}

std::string WithTrailingDelimiter(std::string_view folder) {
  return platform::IncludeTrailingDelimiter(platform::ExcludeTrailingDelimiter(folder));
}

std::string NewFolderPath(std::string_view currentDirectory, std::string_view answer) {
  const std::string base = WithTrailingDelimiter(currentDirectory);
  // Without this, "/A" typed below "/x" would give "/x//A/". An empty answer yields the base
  // folder itself.
  if (!answer.empty() && answer.front() == platform::PathDelim) answer.remove_prefix(1);
  return WithTrailingDelimiter(base + std::string(answer));
}

}  // namespace pictaro

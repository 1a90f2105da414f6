// The folder picker's rules that need no window: its flag and root-folder
// types with the shell values they stand for, the shortened path of the status
// line, and the path rules of the "Select folder" picker (the folder a written
// Directory settles on, and the folder "Create folder" makes).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pictaro {

enum class TBrowseInfoFlags {
  bfFileSysDirsOnly,
  bfDontGoBelowDomain,
  bfStatusText,
  bfFileSysAncestors,
  bfBrowseForComputer,
  bfBrowseForPrinter
};

class TBrowseInfoFlagSet {
 public:
  constexpr TBrowseInfoFlagSet() = default;
  constexpr TBrowseInfoFlagSet(std::initializer_list<TBrowseInfoFlags> flags) {
    for (TBrowseInfoFlags flag : flags) Include(flag);
  }
  constexpr bool Contains(TBrowseInfoFlags flag) const { return (FBits & Bit(flag)) != 0; }
  constexpr void Include(TBrowseInfoFlags flag) { FBits |= Bit(flag); }
  constexpr void Exclude(TBrowseInfoFlags flag) { FBits &= ~Bit(flag); }
  constexpr bool operator==(const TBrowseInfoFlagSet&) const = default;

 private:
  static constexpr unsigned Bit(TBrowseInfoFlags flag) { return 1u << static_cast<unsigned>(flag); }
  unsigned FBits = 0;
};

// The shell's browse flags for the set: the OR of each member's value.
unsigned ShellBrowseFlags(TBrowseInfoFlagSet flags);

enum class TSHFolders {
  foDesktop,
  foDesktopExpanded,
  foPrograms,
  foControlPanel,
  foPrinters,
  foPersonal,
  foFavorites,
  foStartup,
  foRecent,
  foSendto,
  foRecycleBin,
  foStartMenu,
  foDesktopDirectory,
  foMyComputer,
  foNetwork,
  foNetworkNeighborhood,
  foFonts,
  foTemplates
};

// The special-folder number of a root; NoSpecialFolder for foDesktopExpanded,
// which passes no root and shows the whole tree.
inline constexpr int NoSpecialFolder = -1;
int SpecialFolderId(TSHFolders folder);

enum class TCustomButtonType { btPushButton, btCheckBox };

// A path made to fit a narrow line: when it is longer than limit characters, the
// parts after the first are replaced by filler, from the second on, until it
// fits or only the first part, the filler and the last part are left.
std::string ShortenPath(std::string_view path, char separator, std::string_view filler,
                        std::size_t limit);

// The folder that holds a path, without a trailing separator except for the
// root: "/a/b" gives "/a", "/a" and "/" give "/", a bare name gives "".
std::string ExtractFileDir(std::string_view path);

// The folder a written Directory settles on: the value without one trailing
// separator, or its nearest existing ancestor when it is no existing folder; a
// relative name that does not exist gives "".
std::string NearestExistingFolder(std::string_view value);

// A folder as the picker reports it: without its trailing separator, then with
// exactly one ("" reads as "/").
std::string WithTrailingDelimiter(std::string_view folder);

// The folder "Create folder" makes for the typed answer below the base folder:
// one leading separator of the answer dropped, and the result ending in one
// separator. The answer may name further levels ("A/B").
std::string NewFolderPath(std::string_view currentDirectory, std::string_view answer);

}  // namespace pictaro

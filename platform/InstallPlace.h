// Where a program keeps its files. The program folder is the folder of its
// executable, and a copy of that folder elsewhere is an installation of its own
// that keeps its files beside it. An installation for everyone cannot do so:
// each user's writable files (settings, working folders, data) go to a folder
// of that user's own, DataHome()/NAME, made at the first start, while the
// read-only parts (the program, its help page, its libraries) stay in the
// program folder. An installation is one for everyone when this user cannot
// write to the program folder, or when the folder holds the marker file
// ForEveryoneMarker, which a package puts there: root can write anywhere, and
// must not fill the system's folders either.
#pragma once

#include <string>
#include <string_view>

namespace pictaro::platform {

inline constexpr const char* ForEveryoneMarker = "installed-for-everyone";

struct InstallPlace {
  std::string ProgramDir;  // the executable and its read-only files (no trailing separator)
  std::string DataDir;     // the user's writable files (no trailing separator)
  bool ForEveryone = false;
};

// The place of the program installed in programDir under the name (a folder
// name: "pictaro", "morvane"). For an installation for everyone the data folder
// is created, readable by the user only, when it does not exist yet; one that
// exists is used as it is. A folder that cannot be created is not reported
// here: the first file written into it fails with its own message.
InstallPlace FindInstallPlace(const std::string& programDir, std::string_view name);

}  // namespace pictaro::platform

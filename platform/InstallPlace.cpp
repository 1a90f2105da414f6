#include "platform/InstallPlace.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/PrivateFolder.h"
#include "platform/UserFolders.h"

namespace pictaro::platform {

namespace {

// Whether this user (the effective one, as for every file the program
// writes) may create files in the folder.
bool Writable(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool ForEveryone(const std::string& programDir) {
  return FileExists(JoinPath(programDir, ForEveryoneMarker)) || !Writable(programDir);
}

}  // namespace

InstallPlace FindInstallPlace(const std::string& programDir, std::string_view name) {
  InstallPlace place;
  place.ProgramDir = ExcludeTrailingDelimiter(programDir);
  place.ForEveryone = ForEveryone(place.ProgramDir);
  if (!place.ForEveryone) {
    place.DataDir = place.ProgramDir;
    return place;
  }
  place.DataDir = JoinPath(DataHome(), name);
  MakePrivateFolder(place.DataDir);
  return place;
}

}  // namespace pictaro::platform

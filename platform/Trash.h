// The user's trash, as the desktop's file managers keep it: a deleted project
// folder can be restored from there. A trashed item goes to TRASH/files/NAME with
// TRASH/info/NAME.trashinfo recording where it came from and when. TRASH is the
// home trash ($XDG_DATA_HOME/Trash) for items on its file system, and for items
// on another file system a trash at that file system's top directory, so
// nothing is ever copied across file systems. No symbolic link inside a trash is
// ever followed.
#pragma once

#include <string>

namespace pictaro::platform {

// Moves a file or folder (a symbolic link itself, not what it points to) to the
// trash; true on success. Nothing is changed when it fails.
bool DeleteToRecycleBin(const std::string& path);

// The home trash folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when
// XDG_DATA_HOME is unset or not absolute.
std::string HomeTrashDir();

// Moves path into the trash of the file system whose top directory (mount point)
// is topDir: topDir/.Trash/UID when topDir/.Trash is a real folder with the
// sticky bit, else topDir/.Trash-UID. This is what DeleteToRecycleBin does for
// an item outside the home trash's file system; path must lie below topDir.
bool DeleteToTopDirTrash(const std::string& path, const std::string& topDir);

}  // namespace pictaro::platform

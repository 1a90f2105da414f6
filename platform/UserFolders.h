// The user's own folders, as the desktop's programs find them: the home folder
// and the base folders of the XDG base directory rules. A base folder named by
// its variable counts only when it is an absolute path, as those rules say.
#pragma once

#include <string>

namespace pictaro::platform {

// $HOME, else the home folder of the user's account, else "/".
std::string HomeDir();
// $XDG_DATA_HOME, else ~/.local/share: where a program keeps the user's data.
std::string DataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::string ConfigHome();

}  // namespace pictaro::platform

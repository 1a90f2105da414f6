// How other programs find the download manager: two registry values naming its
// executable and its folder D. The folder of the registered executable is the
// data folder, so when D is not the executable's own folder, D gets a small
// launcher "morvane" that starts this executable on D.
#pragma once

#include <string>

namespace morvane {

inline constexpr const char* AppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe";
inline constexpr const char* InstallKey = "SOFTWARE\\Net Morvane";
inline constexpr const char* InstallValue = "InstallDir1";

// Writes both values (and the launcher when needed); fails with a message.
void Register(const std::string& dataDir);

}  // namespace morvane

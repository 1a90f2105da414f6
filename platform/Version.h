// The product's name and version, in the forms the program shows them: the
// windows' caption, the About box, and the user agent the download manager
// sends for every job (the release family only). The build reads
// ProductVersion from here for the package.
#pragma once

namespace pictaro {

#define PICTARO_NAME "Pictaro"
#define PICTARO_VERSION "1.12"

inline constexpr const char* ProductName = PICTARO_NAME;
inline constexpr const char* ProductVersion = PICTARO_VERSION;
inline constexpr const char* ProductCaption = PICTARO_NAME " " PICTARO_VERSION;
inline constexpr const char* ProductUserAgent = PICTARO_NAME "/1.1";

}  // namespace pictaro

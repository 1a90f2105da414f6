// What the build says about the product: its name and version as the windows
// show them, its web site and the support address.
#pragma once

namespace pictaro {

inline constexpr const char* ProductCaption = "Pictaro 1.12";
inline constexpr const char* ProductWebSite = PICTARO_WEB_SITE;
inline constexpr const char* SupportEmail = PICTARO_SUPPORT_EMAIL;

}  // namespace pictaro

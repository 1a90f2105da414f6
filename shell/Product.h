// What the build says about the product: its web site and the support
// address (its name and version are in platform/Version.h).
#pragma once

#include "platform/Version.h"

namespace pictaro {

inline constexpr const char* ProductWebSite = PICTARO_WEB_SITE;
inline constexpr const char* SupportEmail = PICTARO_SUPPORT_EMAIL;

}  // namespace pictaro

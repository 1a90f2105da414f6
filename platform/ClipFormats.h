// Clipboard format numbers: the standard formats 1 to 16, and names registered
// at run time, numbered from 0xC000 in one table for the whole process. A name
// registers once; later registrations of the same name (letter case ignored)
// give the same number. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace pictaro::platform {

using ClipFormat = std::uint16_t;

inline constexpr ClipFormat CfText = 1;
inline constexpr ClipFormat CfUnicodeText = 13;
inline constexpr ClipFormat CfHdrop = 15;
inline constexpr ClipFormat CfLocale = 16;
inline constexpr ClipFormat FirstRegisteredFormat = 0xC000;
// The longest name that can be registered.
inline constexpr std::size_t ClipFormatNameMax = 255;

// The number registered for name, registering it when new; 0 when the name is
// empty, longer than ClipFormatNameMax, holds a NUL byte, or the table is full.
unsigned RegisterClipboardFormatA(std::string_view name);

// Copies the registered name of format into buffer (at most maxCount - 1 bytes
// and a terminating NUL) and returns the number of bytes copied; 0 when format
// is not a registered format or there is no room.
int GetClipboardFormatNameA(unsigned format, char* buffer, int maxCount);

}  // namespace pictaro::platform

// Clipboard format numbers and their names: the sixteen standard formats by
// their names without the "CF_" prefix ("TEXT" is 1, "HDROP" is 15), every other
// format by the name it was registered under.
#pragma once

#include <string>
#include <string_view>

namespace pictaro {

// The name of a format; empty for a number that is neither standard nor registered.
std::string ClipboardFormatName(int format);

// The number of a standard format name (exact letter case), otherwise the
// registered number of name, which registers it when new; 0 when it cannot be
// registered.
int ClipboardFormatFromName(std::string_view name);

}  // namespace pictaro

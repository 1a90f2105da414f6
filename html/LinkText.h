// Small edits of link texts made before a link is resolved.
#pragma once

#include <string>
#include <string_view>

namespace pictaro {

// text without its scheme and ":" when it has one (a first ":" at the second
// character or later, with only letters, digits, "+", "-" and "." before it):
// "http://h/x" becomes "//h/x", which takes the scheme of the document base.
[[nodiscard]] std::string_view StripScheme(std::string_view text);

// text followed by "/" unless it already ends with "/".
[[nodiscard]] std::string AddSlash(std::string_view text);

}  // namespace pictaro

// Relative URL resolution: turns a reference found in a page (a bare file name,
// a path climbing with "..", a lone query) into an absolute URL by resolving it
// against the page's base URL, after the component split of RFC 1808 with our
// own differences: a relative reference loses its fragment, a "/" is always
// written before the path, and blanks around reference and base are ignored.
// Plain functions without state; none of them raises, every input has a result.
#pragma once

#include <string>
#include <string_view>

namespace pictaro {

// The six components of a URL, in the order ParseUrl takes them off the text.
// Each is a view into the text given to ParseUrl, without its delimiter; an
// absent component is empty.
struct TParsedUrl {
  std::string_view Fragment;  // after the first "#"
  std::string_view Scheme;    // before the ":"
  std::string_view NetLoc;    // after "//", up to the next "/"
  std::string_view Query;     // after the first "?"
  std::string_view Params;    // after the first ";" of what remains
  std::string_view Path;      // what remains, with its leading "/" when it has one
};

// The scheme text begins with: what stands before its first ":" when that is
// one or more letters, digits, "+", "-" and "."; empty otherwise.
[[nodiscard]] std::string_view SchemeOf(std::string_view text);

// Splits url (blanks around it ignored) into its components.
[[nodiscard]] TParsedUrl ParseUrl(std::string_view url);

// ref resolved against base.
[[nodiscard]] std::string AbsoluteUrl(std::string_view ref, std::string_view base);
// out := ref resolved against base; a string resolved into again and again
// allocates only while it grows. ref and base must not be views into out.
void AssignAbsoluteUrl(std::string& out, std::string_view ref, std::string_view base);

// The text after the last "/" of path; all of path when it has no "/"; empty
// when path ends with "/".
[[nodiscard]] std::string_view LastSegment(std::string_view path);

}  // namespace pictaro

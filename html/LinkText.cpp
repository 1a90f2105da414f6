/*
 * Cuts or completes link texts; StripScheme returns a view into the caller's text, AddSlash a new
 * string, "/" for empty text.
 */
#include "html/LinkText.h"

#include "html/AbsUrl.h"

namespace pictaro {

std::string_view StripScheme(std::string_view text) {
  const std::string_view scheme = SchemeOf(text);
  return scheme.empty() ? text : text.substr(scheme.size() + 1);
}

std::string AddSlash(std::string_view text) {
  std::string result(text);
  if (result.empty() || result.back() != '/') result += '/';
  return result;
}

}  // namespace pictaro

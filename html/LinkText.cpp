#include "html/LinkText.h"

#include <algorithm>

namespace pictaro {

namespace {

bool IsSchemeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

}  // namespace

std::string_view StripScheme(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 1) return text;
  const std::string_view scheme = text.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), IsSchemeCharacter)) return text;
  return text.substr(colon + 1);
}

std::string AddSlash(std::string_view text) {
  std::string result(text);
  if (result.empty() || result.back() != '/') result += '/';
  return result;
}

}  // namespace pictaro

// The picture candidates of a srcset attribute ("a.jpg 1x, b.jpg 2x" or
// "s.jpg 480w, l.jpg 1024w"): the URL of each candidate, in order, with its
// width or density descriptor dropped. The split follows the way browsers read
// the list: a URL is a run of non-white characters, so a comma inside it (as in
// a data: URL or a query) stays part of it, while commas that end the run end
// the candidate; a descriptor runs to the next comma outside parentheses.
// Empty candidates (", ,") yield nothing.
#pragma once

#include <string_view>

namespace pictaro {

// Calls visit(url) for each candidate URL of the list, in order.
template <typename Visit>
void ForEachSrcSetUrl(std::string_view list, Visit visit);

namespace srcset_detail {

constexpr bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Moves pos past the descriptors of a candidate and the comma that ends it.
constexpr void SkipDescriptors(std::string_view list, std::size_t& pos) {
  int depth = 0;
  for (; pos < list.size(); ++pos) {
    const char c = list[pos];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      ++pos;
      return;
    }
  }
}

}  // namespace srcset_detail

template <typename Visit>
void ForEachSrcSetUrl(std::string_view list, Visit visit) {
  using srcset_detail::IsWhite;
  std::size_t pos = 0;
  while (pos < list.size()) {
    // Blanks and commas before a candidate separate nothing.
    while (pos < list.size() && (IsWhite(list[pos]) || list[pos] == ',')) ++pos;
    if (pos >= list.size()) return;
    const std::size_t start = pos;
    while (pos < list.size() && !IsWhite(list[pos])) ++pos;
    std::string_view url = list.substr(start, pos - start);
    if (url.back() == ',') {
      // Commas that end the URL end the candidate: it has no descriptors.
      while (!url.empty() && url.back() == ',') url.remove_suffix(1);
    } else {
      srcset_detail::SkipDescriptors(list, pos);
    }
    if (!url.empty()) visit(url);
  }
}

}  // namespace pictaro

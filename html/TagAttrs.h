// The attributes of the tag being read. A tag may write a name any number of
// times; a lookup by name sees the value written last. Only the names the tag
// actions know are kept (TAttrName): the value of each, and every occurrence of
// the tag's link attributes, in order, a byte each. So a tag with a million
// attributes costs little, and a lookup is an index.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "html/LinkTags.h"

namespace pictaro {

class TTagAttrs {
 public:
  // Forgets the previous tag; linkAttributes are the new tag's link attributes.
  void Clear(TAttrNameSet linkAttributes);

  // Records an attribute; name as written, in any letter case, value as it
  // will be used (the view must stay valid while the tag is acted on).
  void Add(std::string_view name, std::string_view value);

  // The value written last for a name; empty when the tag has none.
  [[nodiscard]] std::string_view Value(TAttrName name) const {
    return FWritten.Contains(name) ? FValues[static_cast<std::size_t>(name)] : std::string_view();
  }

  // The tag's link attribute occurrences, newest first: name and the value
  // written last for that name.
  template <typename Visit>
  void ForEachLinkAttribute(Visit visit) const {
    for (auto it = FLinkOccurrences.rbegin(); it != FLinkOccurrences.rend(); ++it) {
      visit(*it, Value(*it));
    }
  }

 private:
  TAttrNameSet FLinkAttributes;
  TAttrNameSet FWritten;  // the names whose value FValues holds
  std::array<std::string_view, AttrNameCount> FValues;
  std::vector<TAttrName> FLinkOccurrences;  // oldest first
};

}  // namespace pictaro

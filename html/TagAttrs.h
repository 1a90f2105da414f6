// The attributes of the tag being read. A tag may write a name any number of
// times; a lookup by name sees the value written last. Only the names the tag
// actions ask for are kept: the tag's link attributes (with every occurrence,
// in order, a byte each) and the few that steer the actions (HREF of BASE,
// CODEBASE, NAME, CONTENT, HTTP-EQUIV, VALUETYPE, VALUE). So a tag with a
// million attributes costs little, and lookups never scan the whole list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

class TTagAttrs {
 public:
  // Forgets the previous tag; linkAttributes is the new tag's link attribute list.
  void Clear(std::string_view linkAttributes);

  // Records an attribute; name in any letter case, value as it will be used
  // (the view must stay valid while the tag is acted on).
  void Add(std::string_view name, std::string_view value);

  // The value written last for an upper-case name; empty when the tag has none.
  [[nodiscard]] std::string_view Value(std::string_view upperName) const;

  // The tag's link attribute occurrences, newest first: name (upper-case) and
  // the value written last for that name.
  template <typename Visit>
  void ForEachLinkAttribute(Visit visit) const {
    for (auto it = FLinkOccurrences.rbegin(); it != FLinkOccurrences.rend(); ++it) {
      const Kept& kept = FKept[*it];
      visit(std::string_view(kept.Name), kept.Value);
    }
  }

 private:
  struct Kept {
    std::string Name;  // upper-case
    std::string_view Value;
  };

  std::size_t KeptIndex(std::string_view name);

  std::string_view FLinkAttributes;
  std::vector<Kept> FKept;
  std::vector<std::uint8_t> FLinkOccurrences;  // indexes into FKept, oldest first
};

}  // namespace pictaro

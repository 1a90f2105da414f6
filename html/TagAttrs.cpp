/*
 * Collects one tag's attributes; Clear comes first, as Add checks names against its link set.
 */
#include "html/TagAttrs.h"

#include <optional>

namespace pictaro {

void TTagAttrs::Clear(TAttrNameSet linkAttributes) {
  FLinkAttributes = linkAttributes;
  // Emptying this set is enough to hide the old views left in FValues.
  FWritten = {};
  FLinkOccurrences.clear();
}

void TTagAttrs::Add(std::string_view name, std::string_view value) {
  const std::optional<TAttrName> known = AttrNameOf(name);
  if (!known) return;
  FWritten.Add(*known);
  FValues[static_cast<std::size_t>(*known)] = value;
  if (FLinkAttributes.Contains(*known)) FLinkOccurrences.push_back(*known);
}

}  // namespace pictaro

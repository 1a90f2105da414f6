#include "html/TagAttrs.h"

#include "html/LinkTags.h"
#include "platform/Text.h"

namespace pictaro {

namespace {

constexpr std::string_view ActionNames[] = {"HREF",       "CODEBASE",  "NAME", "CONTENT",
                                            "HTTP-EQUIV", "VALUETYPE", "VALUE"};

bool IsActionName(std::string_view name) {
  for (const std::string_view action : ActionNames) {
    if (EqualsIgnoringCase(action, name)) return true;
  }
  return false;
}

}  // namespace

void TTagAttrs::Clear(std::string_view linkAttributes) {
  FLinkAttributes = linkAttributes;
  FKept.clear();
  FLinkOccurrences.clear();
}

std::size_t TTagAttrs::KeptIndex(std::string_view name) {
  for (std::size_t i = 0; i < FKept.size(); ++i) {
    if (EqualsIgnoringCase(FKept[i].Name, name)) return i;
  }
  Kept added{std::string(name), {}};
  UpperAsciiInPlace(added.Name);
  FKept.push_back(std::move(added));
  return FKept.size() - 1;
}

void TTagAttrs::Add(std::string_view name, std::string_view value) {
  const bool isLink = IsLinkAttribute(FLinkAttributes, name);
  if (!isLink && !IsActionName(name)) return;
  const std::size_t index = KeptIndex(name);
  FKept[index].Value = value;
  if (isLink) FLinkOccurrences.push_back(static_cast<std::uint8_t>(index));
}

std::string_view TTagAttrs::Value(std::string_view upperName) const {
  for (const Kept& kept : FKept) {
    if (kept.Name == upperName) return kept.Value;
  }
  return {};
}

}  // namespace pictaro

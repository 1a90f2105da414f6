#include "html/TagAttrs.h"

#include "html/LinkTags.h"
#include "platform/Text.h"

namespace pictaro {

namespace {

constexpr std::string_view actionNames[] = {"HREF",       "CODEBASE",  "NAME", "CONTENT",
                                            "HTTP-EQUIV", "VALUETYPE", "VALUE"};

bool IsActionName(std::string_view name) {
  for (const std::string_view action : actionNames) {
    if (EqualsIgnoringCase(action, name)) return true;
  }
  return false;
}

}  // namespace

void TTagAttrs::Clear(std::string_view linkAttributes) {
  linkAttributes_ = linkAttributes;
  kept_.clear();
  linkOccurrences_.clear();
}

std::size_t TTagAttrs::KeptIndex(std::string_view name) {
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    if (EqualsIgnoringCase(kept_[i].Name, name)) return i;
  }
  Kept added{std::string(name), {}};
  UpperAsciiInPlace(added.Name);
  kept_.push_back(std::move(added));
  return kept_.size() - 1;
}

void TTagAttrs::Add(std::string_view name, std::string_view value) {
  const bool isLink = IsLinkAttribute(linkAttributes_, name);
  if (!isLink && !IsActionName(name)) return;
  const std::size_t index = KeptIndex(name);
  kept_[index].Value = value;
  if (isLink) linkOccurrences_.push_back(static_cast<std::uint8_t>(index));
}

std::string_view TTagAttrs::Value(std::string_view upperName) const {
  for (const Kept& kept : kept_) {
    if (kept.Name == upperName) return kept.Value;
  }
  return {};
}

}  // namespace pictaro

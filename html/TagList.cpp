#include "html/TagList.h"

#include <array>
#include <optional>

#include "html/LinkTags.h"

namespace pictaro {

namespace {

const std::array<std::string, ParsableTagCount>& KindTexts() {
  static const std::array<std::string, ParsableTagCount> texts = [] {
    std::array<std::string, ParsableTagCount> made;
    for (int kind = 0; kind < ParsableTagCount; ++kind) {
      made[static_cast<std::size_t>(kind)] =
          "<" + std::string(TagName(static_cast<TParsableTags>(kind))) + ">";
    }
    return made;
  }();
  return texts;
}

}  // namespace

int TTagList::Add(std::string_view upperTagName) {
  if (const std::optional<TParsableTags> kind = TagKind(upperTagName)) {
    entries_.push_back(static_cast<std::uint32_t>(*kind));
  } else {
    entries_.push_back(static_cast<std::uint32_t>(ParsableTagCount + texts_.size()));
    texts_.push_back("<" + std::string(upperTagName) + ">");
  }
  return Count() - 1;
}

void TTagList::Replace(int index, std::string_view text) {
  entries_[static_cast<std::size_t>(index)] =
      static_cast<std::uint32_t>(ParsableTagCount + texts_.size());
  texts_.emplace_back(text);
}

void TTagList::Clear() {
  entries_.clear();
  texts_.clear();
}

const std::string& TTagList::operator[](int index) const {
  const std::uint32_t entry = entries_[static_cast<std::size_t>(index)];
  if (entry < ParsableTagCount) return KindTexts()[entry];
  return texts_[entry - ParsableTagCount];
}

}  // namespace pictaro

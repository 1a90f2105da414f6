/*
 * Keeps one number per recorded link: a kind, read from shared tag texts, or, once Replace has
 * run, ParsableTagCount plus an index into FTexts.
 */
#include "html/TagList.h"

#include <algorithm>
#include <array>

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

int TTagList::Add(TParsableTags kind) {
  FEntries.push_back(static_cast<std::uint32_t>(kind));
  return Count() - 1;
}

void TTagList::Replace(int index, std::string_view text) {
  FEntries[static_cast<std::size_t>(index)] =
      static_cast<std::uint32_t>(ParsableTagCount + FTextCount);
  // Strings past FTextCount are left from earlier pages; assign reuses their buffers.
  if (FTextCount < FTexts.size()) {
    FTexts[FTextCount].assign(text);
  } else {
    FTexts.emplace_back(text);
  }
  ++FTextCount;
}

void TTagList::Clear() {
  FEntries.clear();
  if (FTexts.size() > KeptTexts) FTexts.resize(KeptTexts);
  // Only texts used since the last Clear can have grown; the swap frees a buffer that clear()
  // would keep.
  for (std::size_t i = 0; i < std::min(FTextCount, FTexts.size()); ++i) {
    if (FTexts[i].capacity() > KeptTextBytes) std::string().swap(FTexts[i]);
  }
  FTextCount = 0;
}

// A reference into FTexts lasts only until Replace grows the vector or Clear runs.
const std::string& TTagList::operator[](int index) const {
  const std::uint32_t entry = FEntries[static_cast<std::size_t>(index)];
  if (entry < ParsableTagCount) return KindTexts()[entry];
  return FTexts[entry - ParsableTagCount];
}

}  // namespace pictaro

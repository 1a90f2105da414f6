// The tag text of every recorded link occurrence, in the order of recording,
// duplicates kept: "<" + the upper-case tag name + ">", or, for the link of an
// A element whose end tag was read, the text the element encloses. The texts
// of the tags that carry links are shared, so an occurrence costs four bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/LinkTags.h"

namespace pictaro {

class TTagList {
 public:
  // Appends "<" + the name of the kind's tag + ">"; returns its index.
  int Add(TParsableTags kind);
  void Replace(int index, std::string_view text);
  void Clear();

  [[nodiscard]] int Count() const { return static_cast<int>(FEntries.size()); }
  [[nodiscard]] const std::string& operator[](int index) const;

 private:
  // The anchor texts whose buffers the next page reuses: those of a page of a
  // few thousand anchors, except a buffer grown for an unusually long text.
  static constexpr std::size_t KeptTexts = 4096;
  static constexpr std::size_t KeptTextBytes = 256;

  // Below ParsableTagCount: the kind of a table tag; from there on:
  // ParsableTagCount + an index into FTexts.
  std::vector<std::uint32_t> FEntries;
  std::vector<std::string> FTexts;  // the first FTextCount are the page's
  std::size_t FTextCount = 0;
};

}  // namespace pictaro

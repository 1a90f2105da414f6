// The distinct byte strings of a page's links, in the order they were first
// found, each with the tag index of its last occurrence. A flat table of hashes
// finds a repeated link with about one probe and a new one without touching
// the links already held, so a page of many links stays cheap. The hash is
// seeded once per process, so a page cannot be written to make its links collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

class TDistinctLinks {
 public:
  // Records one occurrence of link, whose tag text has index tag; only a new
  // link is copied.
  void Add(std::string_view link, int tag);
  void Clear();

  [[nodiscard]] std::size_t Count() const { return FCount; }
  [[nodiscard]] const std::string& Url(std::size_t i) const { return FEntries[i].Url; }
  [[nodiscard]] int Tag(std::size_t i) const { return FEntries[i].Tag; }
  // The bytes of all the distinct links together.
  [[nodiscard]] std::size_t Bytes() const { return FBytes; }

 private:
  struct Entry {
    std::string Url;
    int Tag;
  };
  struct Slot {
    std::uint32_t Hash;
    std::uint32_t Place;  // 0: empty; otherwise the entry's index + 1
  };

  void Grow();

  // What a list keeps for the next page when it is cleared: the slots of a
  // page of five hundred links, and the strings of the entries of a page of a
  // few thousand, whose buffers the next page's links then reuse instead of
  // allocating anew (but not a buffer grown for a link of unusual length).
  static constexpr std::size_t KeptSlots = 1024;
  static constexpr std::size_t KeptEntries = 4096;
  static constexpr std::size_t KeptLinkBytes = 256;

  std::vector<Entry> FEntries;  // the first FCount hold the links
  std::size_t FCount = 0;
  std::vector<Slot> FSlots;  // a power of two in size, at most half full
  std::size_t FBytes = 0;
};

}  // namespace pictaro

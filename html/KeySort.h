// Sorting by byte-string keys held one after another in one buffer. The keys
// are compared as unsigned bytes, eight at a time from a copy kept beside each
// key's place, refilled only for the keys still tied, so a sort of many keys
// with long common beginnings (the links of one site) reads the buffer a few
// times in order instead of at random on every comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pictaro {

struct TKeyRef {
  std::size_t Begin;  // the key is keys[Begin, End)
  std::size_t End;
  std::size_t Item;             // the caller's item; equal keys are ordered by it
  bool SameAsPrevious = false;  // set by the sort: the key equals the one before it
  std::uint64_t Chunk = 0;
  std::uint8_t Rest = 0;
};

// Orders refs by their keys in keys, equal keys by Item, and marks the refs
// whose key equals that of the ref before them.
void SortByKeys(std::string_view keys, std::vector<TKeyRef>& refs);

}  // namespace pictaro

// Sorting by byte-string keys held one after another in one buffer. The keys
// are compared as unsigned bytes, eight at a time: a run of keys tied so far
// is sorted by its next eight bytes, read once per key into a small record of
// the key's place, so a sort of many keys with long common beginnings (the
// links of one site) reads the buffer a few times in order instead of at
// random on every comparison, and moves records of two words, not the refs.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace pictaro {

struct TKeyRef {
  std::size_t Begin;  // the key is keys[Begin, End)
  std::size_t End;
  std::size_t Item;             // the caller's item; equal keys are ordered by it
  bool SameAsPrevious = false;  // set by the sort: the key equals the one before it
};

// Orders refs by their keys in keys, equal keys by Item, and marks the refs
// whose key equals that of the ref before them.
void SortByKeys(std::string_view keys, std::vector<TKeyRef>& refs);

}  // namespace pictaro

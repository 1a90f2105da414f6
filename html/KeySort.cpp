#include "html/KeySort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

namespace pictaro {

namespace {

constexpr std::size_t ChunkBytes = 8;

// Eight key bytes from depth on, the first in the highest place, zeros past the
// end; Rest tells a key that ends within them (its length from depth, 0 to 8)
// from one that goes on (9), so a key that is a prefix of another comes first.
void LoadChunk(std::string_view keys, std::size_t depth, TKeyRef& ref) {
  const std::size_t begin = ref.Begin + depth;
  const std::size_t length = std::min(ref.End - begin, ChunkBytes + 1);
  std::uint64_t chunk = 0;
  if (length >= ChunkBytes) {
    // Eight bytes at once, turned so that the first is the highest.
    std::memcpy(&chunk, keys.data() + begin, ChunkBytes);
    if constexpr (std::endian::native == std::endian::little) chunk = __builtin_bswap64(chunk);
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      chunk |= std::uint64_t{static_cast<unsigned char>(keys[begin + i])} << (8 * (7 - i));
    }
  }
  ref.Chunk = chunk;
  ref.Rest = static_cast<std::uint8_t>(length);
}

bool SameChunk(const TKeyRef& a, const TKeyRef& b) {
  return a.Chunk == b.Chunk && a.Rest == b.Rest;
}

}  // namespace

void SortByKeys(std::string_view keys, std::vector<TKeyRef>& refs) {
  struct Run {
    std::size_t First;
    std::size_t Last;
    std::size_t Depth;  // the keys of the run agree on their bytes before it
  };
  std::vector<Run> runs{{0, refs.size(), 0}};
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    const auto first = refs.begin() + static_cast<std::ptrdiff_t>(run.First);
    const auto last = refs.begin() + static_cast<std::ptrdiff_t>(run.Last);
    for (auto it = first; it != last; ++it) LoadChunk(keys, run.Depth, *it);
    // A run comes in the order of its items, and often (a common beginning)
    // with all its keys tied on these bytes too.
    const auto less = [](const TKeyRef& a, const TKeyRef& b) {
      return std::tie(a.Chunk, a.Rest, a.Item) < std::tie(b.Chunk, b.Rest, b.Item);
    };
    if (!std::is_sorted(first, last, less)) std::sort(first, last, less);
    // Keys tied on these bytes that go on are ordered by their next bytes;
    // those that end here are equal.
    for (std::size_t start = run.First; start < run.Last;) {
      std::size_t end = start + 1;
      while (end < run.Last && SameChunk(refs[end], refs[start])) ++end;
      if (end - start > 1 && refs[start].Rest > ChunkBytes) {
        runs.push_back({start, end, run.Depth + ChunkBytes});
      } else {
        for (std::size_t i = start + 1; i < end; ++i) refs[i].SameAsPrevious = true;
      }
      start = end;
    }
  }
}

}  // namespace pictaro

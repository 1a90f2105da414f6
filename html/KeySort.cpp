#include "html/KeySort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

namespace pictaro {

namespace {

constexpr std::size_t ChunkBytes = 8;
constexpr int RestShift = 60;
constexpr std::uint64_t PlaceMask = (std::uint64_t{1} << RestShift) - 1;

// One key of a run being sorted: eight of its bytes from the run's depth, the
// first in the highest place, zeros past the end; then Rest, which tells a key
// that ends within them (its length from the depth, 0 to 8) from one that goes
// on (9), so a key that is a prefix of another comes first; below Rest the
// key's place in the run, so tied keys keep the order they came in.
struct TChunk {
  std::uint64_t Bytes;
  std::uint64_t RestAndPlace;

  [[nodiscard]] std::uint64_t Rest() const { return RestAndPlace >> RestShift; }
  [[nodiscard]] bool SameKeyBytes(const TChunk& other) const {
    return Bytes == other.Bytes && Rest() == other.Rest();
  }
  // One comparison of both words together, without a branch between them.
  friend bool operator<(const TChunk& a, const TChunk& b) {
    __extension__ using Both = unsigned __int128;
    return ((Both{a.Bytes} << 64) | a.RestAndPlace) < ((Both{b.Bytes} << 64) | b.RestAndPlace);
  }
};

TChunk ChunkOf(std::string_view keys, const TKeyRef& ref, std::size_t depth, std::size_t place) {
  const std::size_t begin = ref.Begin + depth;
  const std::size_t length = std::min(ref.End - begin, ChunkBytes + 1);
  std::uint64_t bytes = 0;
  if (begin + ChunkBytes <= keys.size()) {
    // Eight bytes at once (those past a shorter key belong to the next one,
    // and are cleared), turned so that the first is the highest.
    std::memcpy(&bytes, keys.data() + begin, ChunkBytes);
    if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
    if (length < ChunkBytes) bytes &= ~(~std::uint64_t{0} >> (8 * length));
  } else {
    for (std::size_t i = 0; i < std::min(length, ChunkBytes); ++i) {
      bytes |= std::uint64_t{static_cast<unsigned char>(keys[begin + i])} << (8 * (7 - i));
    }
  }
  return {bytes, (std::uint64_t{length} << RestShift) | place};
}

// A run this long or longer is sorted by its digits (its cost grows as its
// length), a shorter one by comparisons, which cost less on the runs of
// nearly every page.
constexpr std::size_t RadixRun = 1024;

// Sorts chunks as operator< orders them, by their digits from the least
// significant on (Rest, then the key bytes from the last), each a stable
// pass, so tied keys keep their places without comparing them. No branch
// depends on the keys, and a digit all the chunks share costs no pass.
void RadixSort(std::vector<TChunk>& chunks, std::vector<TChunk>& scratch) {
  constexpr int Digits = 1 + ChunkBytes;
  const auto digit = [](const TChunk& chunk, int d) {
    return d == 0 ? static_cast<std::size_t>(chunk.Rest())
                  : static_cast<std::size_t>((chunk.Bytes >> (8 * (d - 1))) & 0xFF);
  };
  const std::size_t count = chunks.size();
  std::array<std::array<std::uint32_t, 256>, Digits> places{};
  for (const TChunk& chunk : chunks) {
    for (int d = 0; d < Digits; ++d) ++places[d][digit(chunk, d)];
  }
  scratch.resize(count);
  TChunk* from = chunks.data();
  TChunk* to = scratch.data();
  for (int d = 0; d < Digits; ++d) {
    std::array<std::uint32_t, 256>& place = places[d];
    if (place[digit(from[0], d)] == count) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& bucket : place) sum += std::exchange(bucket, sum);
    for (std::size_t i = 0; i < count; ++i) to[place[digit(from[i], d)]++] = from[i];
    std::swap(from, to);
  }
  if (from != chunks.data()) std::copy(from, from + count, chunks.data());
}

}  // namespace

void SortByKeys(std::string_view keys, std::vector<TKeyRef>& refs) {
  // Tied keys keep the order they come in, so they come in the order of their items.
  const auto byItem = [](const TKeyRef& a, const TKeyRef& b) { return a.Item < b.Item; };
  if (!std::is_sorted(refs.begin(), refs.end(), byItem)) {
    std::stable_sort(refs.begin(), refs.end(), byItem);
  }

  // order[i] is the index in refs of the ref that goes to place i.
  std::vector<std::size_t> order(refs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<std::uint8_t> same(refs.size(), 0);
  std::vector<TChunk> chunks;
  std::vector<TChunk> scratch;
  std::vector<std::size_t> runOrder;
  chunks.reserve(refs.size());

  struct Run {
    std::size_t First;
    std::size_t Last;
    std::size_t Depth;  // the keys of the run agree on their bytes before it
  };
  // The runs still to sort, in a buffer kept per thread.
  thread_local std::vector<Run> runs;
  runs.assign(1, {0, refs.size(), 0});
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    const std::size_t count = run.Last - run.First;
    chunks.resize(count);
    bool sorted = true;
    for (std::size_t place = 0; place < count; ++place) {
      chunks[place] = ChunkOf(keys, refs[order[run.First + place]], run.Depth, place);
      sorted &= place == 0 || !(chunks[place] < chunks[place - 1]);
    }
    // A run often comes sorted: with all its keys tied on these bytes too (a
    // common beginning).
    if (!sorted) {
      if (count >= RadixRun) {
        RadixSort(chunks, scratch);
      } else {
        std::sort(chunks.begin(), chunks.end());
      }
      runOrder.assign(order.begin() + static_cast<std::ptrdiff_t>(run.First),
                      order.begin() + static_cast<std::ptrdiff_t>(run.Last));
      for (std::size_t i = 0; i < count; ++i) {
        order[run.First + i] = runOrder[chunks[i].RestAndPlace & PlaceMask];
      }
    }
    // Keys tied on these bytes that go on are ordered by their next bytes;
    // those that end here are equal.
    for (std::size_t start = 0; start < count;) {
      std::size_t end = start + 1;
      while (end < count && chunks[end].SameKeyBytes(chunks[start])) ++end;
      if (end - start > 1 && chunks[start].Rest() > ChunkBytes) {
        runs.push_back({run.First + start, run.First + end, run.Depth + ChunkBytes});
      } else {
        for (std::size_t i = start + 1; i < end; ++i) same[run.First + i] = 1;
      }
      start = end;
    }
  }

  std::vector<TKeyRef> sortedRefs;
  sortedRefs.reserve(refs.size());
  for (std::size_t i = 0; i < refs.size(); ++i) {
    sortedRefs.push_back(refs[order[i]]);
    sortedRefs.back().SameAsPrevious = same[i] != 0;
  }
  refs.swap(sortedRefs);
}

}  // namespace pictaro

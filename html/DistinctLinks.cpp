#include "html/DistinctLinks.h"

#include <algorithm>
#include <random>
#include <string_view>

namespace pictaro {

namespace {

// FNV-1a from a random offset basis.
std::uint32_t Hash(std::string_view bytes) {
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device() ^ 0xcbf29ce484222325u;
  }();
  std::uint64_t hash = seed;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

void TDistinctLinks::Add(std::string_view link, int tag) {
  if (2 * (FCount + 1) > FSlots.size()) Grow();
  const std::uint32_t hash = Hash(link);
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = FSlots[i];
    if (slot.Place == 0) {
      FBytes += link.size();
      if (FCount < FEntries.size()) {
        FEntries[FCount].Url.assign(link);
        FEntries[FCount].Tag = tag;
      } else {
        FEntries.push_back({std::string(link), tag});
      }
      slot = {hash, static_cast<std::uint32_t>(++FCount)};
      return;
    }
    if (slot.Hash == hash && FEntries[slot.Place - 1].Url == link) {
      FEntries[slot.Place - 1].Tag = tag;
      return;
    }
  }
}

void TDistinctLinks::Grow() {
  std::vector<Slot> old(FSlots.empty() ? 64 : 2 * FSlots.size(), Slot{0, 0});
  old.swap(FSlots);
  const std::size_t mask = FSlots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.Place == 0) continue;
    std::size_t i = slot.Hash & mask;
    while (FSlots[i].Place != 0) i = (i + 1) & mask;
    FSlots[i] = slot;
  }
}

void TDistinctLinks::Clear() {
  FCount = 0;
  if (FEntries.size() > KeptEntries) FEntries.resize(KeptEntries);
  if (FSlots.size() <= KeptSlots) {
    std::fill(FSlots.begin(), FSlots.end(), Slot{0, 0});
  } else {
    FSlots.clear();
  }
  FBytes = 0;
}

}  // namespace pictaro

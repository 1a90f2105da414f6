#include "html/DistinctLinks.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>

namespace pictaro {

namespace {

std::uint64_t Load(const char* bytes, std::size_t count) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, count);
  return value;
}

// A 64 x 64 bit product folded to 64 bits: every bit of it depends on every
// bit of both factors.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  __extension__ using Product = unsigned __int128;
  const Product product = static_cast<Product>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// Eight bytes at a time, each word mixed into the state with a factor drawn
// at random once per process (with the length, the starting state).
std::uint32_t Hash(std::string_view bytes) {
  struct Seeds {
    std::uint64_t Start;
    std::uint64_t Factor;
  };
  static const Seeds seeds = [] {
    std::random_device device;
    const auto draw = [&device] { return (std::uint64_t{device()} << 32) ^ device(); };
    const std::uint64_t start = draw();
    return Seeds{start, draw() | 1};
  }();
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t hash = seeds.Start ^ left;
  for (; left > 8; at += 8, left -= 8) hash = Mix(hash ^ Load(at, 8), seeds.Factor);
  // The last one to eight bytes, or none; with the length known, these words
  // tell every ending apart.
  std::uint64_t last = 0;
  if (left >= 4) {
    last = (Load(at, 4) << 32) | Load(at + left - 4, 4);
  } else if (left > 0) {
    last = (std::uint64_t{static_cast<unsigned char>(at[0])} << 16) |
           (std::uint64_t{static_cast<unsigned char>(at[left / 2])} << 8) |
           static_cast<unsigned char>(at[left - 1]);
  }
  hash = Mix(hash ^ last, seeds.Factor ^ 0x9e3779b97f4a7c15u);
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
  if (FEntries.size() > KeptEntries) FEntries.resize(KeptEntries);
  for (std::size_t i = 0; i < std::min(FCount, FEntries.size()); ++i) {
    if (FEntries[i].Url.capacity() > KeptLinkBytes) std::string().swap(FEntries[i].Url);
  }
  FCount = 0;
  if (FSlots.size() <= KeptSlots) {
    std::fill(FSlots.begin(), FSlots.end(), Slot{0, 0});
  } else {
    FSlots.clear();
  }
  FBytes = 0;
}

}  // namespace pictaro

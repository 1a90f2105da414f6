// A fixed set of upper-case names of up to 16 bytes, looked up in any letter
// case. A name is read once into two 64-bit words with its ASCII letters
// upper-cased, and found by a hash of the words in a table built at compile
// time, so a lookup costs about one comparison of words whatever the set holds.
// Most names looked up are none of the set; their first byte and size tell
// most of them at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace pictaro {

template <std::size_t N>
class TNameTable {
 public:
  static constexpr std::size_t MaxSize = 16;

  // names: upper case, distinct, not empty, at most MaxSize bytes each.
  constexpr explicit TNameTable(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i].empty() || names[i].size() > MaxSize) throw std::logic_error("name size");
      FKeys[i] = KeyOf(names[i]);
      std::size_t slot = SlotOf(FKeys[i]);
      while (FSlots[slot] != 0) {
        if (FKeys[FSlots[slot] - 1] == FKeys[i]) throw std::logic_error("name twice");
        slot = (slot + 1) % Slots;
      }
      FSlots[slot] = static_cast<std::uint8_t>(i + 1);
      const char first = names[i].front();
      for (const char c : {first, first >= 'A' && first <= 'Z' ? char(first + 32) : first}) {
        FSizesByFirst[static_cast<unsigned char>(c)] |= std::uint32_t{1} << names[i].size();
      }
    }
  }

  // The index of name among the names, in any letter case; N when it is none of them.
  constexpr std::size_t Find(std::string_view name) const {
    if (name.empty() || name.size() > MaxSize ||
        (FSizesByFirst[static_cast<unsigned char>(name.front())] >> name.size() & 1) == 0) {
      return N;
    }
    const Key key = KeyOf(name);
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) % Slots) {
      if (FSlots[slot] == 0) return N;
      if (FKeys[FSlots[slot] - 1] == key) return FSlots[slot] - 1u;
    }
  }

 private:
  struct Key {
    std::uint64_t Low = 0;   // bytes 0 to 7, the first in the lowest place
    std::uint64_t High = 0;  // bytes 8 to 15
    std::size_t Size = 0;    // so that a name read with NUL bytes at its end is no other name
    friend constexpr bool operator==(const Key&, const Key&) = default;
  };

  // A power of two at least twice the names, so that a probe meets an empty slot soon.
  static constexpr std::size_t Slots = [] {
    std::size_t slots = 8;
    while (slots < 2 * N) slots *= 2;
    return slots;
  }();
  static_assert(N < 255, "slots hold an index + 1 in a byte");

  // The bytes of name with a to z upper-cased, zeros after them.
  static constexpr Key KeyOf(std::string_view name) {
    Key key;
    key.Size = name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
      auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(name[i]));
      if (byte >= 'a' && byte <= 'z') byte -= 'a' - 'A';
      (i < 8 ? key.Low : key.High) |= byte << (8 * (i % 8));
    }
    return key;
  }

  static constexpr std::size_t SlotOf(const Key& key) {
    const std::uint64_t mixed =
        (key.Low ^ (key.High * 0x9E3779B97F4A7C15u) ^ key.Size) * 0xD6E8FEB86659FD93u;
    return static_cast<std::size_t>(mixed >> 32) % Slots;
  }

  std::array<Key, N> FKeys{};
  std::array<std::uint8_t, Slots> FSlots{};
  // By a first byte in either case, bit s set when a name of s bytes begins with it.
  std::array<std::uint32_t, 256> FSizesByFirst{};
};

}  // namespace pictaro

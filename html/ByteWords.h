// Eight bytes of text tested at once as one 64-bit word. Each test marks the
// high bit of the bytes that pass it; where a test can mark wrongly (a borrow
// from a byte that passes), it marks only bytes above one that passes, so the
// lowest mark is right, and "any byte" is always right.
#pragma once

#include <cstdint>
#include <cstring>

namespace pictaro {

inline constexpr std::uint64_t ByteOnes = 0x0101010101010101u;
inline constexpr std::uint64_t ByteHighs = 0x8080808080808080u;

// The eight bytes at bytes, in the order of memory.
inline std::uint64_t WordAt(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The bytes below limit (at most 0x80).
constexpr std::uint64_t BytesBelow(std::uint64_t word, std::uint8_t limit) {
  return (word - ByteOnes * limit) & ~word & ByteHighs;
}

constexpr std::uint64_t BytesEqualTo(std::uint64_t word, char c) {
  return BytesBelow(word ^ (ByteOnes * static_cast<unsigned char>(c)), 1);
}

// The ASCII bytes from low to high. Exact for every byte.
constexpr std::uint64_t BytesBetween(std::uint64_t word, char low, char high) {
  const std::uint64_t sevenBits = word & ~ByteHighs;
  const std::uint64_t fromLow = sevenBits + ByteOnes * (0x80 - static_cast<unsigned char>(low));
  const std::uint64_t afterHigh =
      sevenBits + ByteOnes * (0x80 - static_cast<unsigned char>(high) - 1);
  return fromLow & ~afterHigh & ~word & ByteHighs;
}

}  // namespace pictaro

// Byte-string rules the whole program shares: only the ASCII letters have a
// letter case (other bytes are UTF-8 sequences, which a per-byte case change
// would break), hexadecimal digits are written in upper case and read in
// either, and trimming removes the characters of code 32 or less.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pictaro {

constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline void UpperAsciiInPlace(std::string& text) {
  for (char& c : text) c = ToUpperAscii(c);
}

inline std::string UpperAscii(std::string text) {
  UpperAsciiInPlace(text);
  return text;
}

// a and b equal when their ASCII letters are upper-cased.
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

// The hexadecimal digits written (upper case), and the value of a digit read in
// either case; -1 for any other character.
inline constexpr std::string_view HexDigits = "0123456789ABCDEF";

constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr bool IsAsciiLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// text without its leading and trailing characters of code 32 or less.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace pictaro

// The order of the link list: a case-insensitive, locale-aware comparison of
// the links, given as sort keys that compare as unsigned bytes. Two kinds of
// keys: the collation's own, for any link, and, for links made only of ASCII
// characters, a key of one byte per character (its place in the collation's
// order) that orders ASCII links exactly as the collation's keys do and costs
// a table lookup per character. Keys of the two kinds never meet in one sort.
#pragma once

#include <unicode/uversion.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace pictaro {

class TLinkCollation {
 public:
  // The collation of CollationLocale().
  TLinkCollation();
  ~TLinkCollation();
  TLinkCollation(const TLinkCollation&) = delete;
  TLinkCollation& operator=(const TLinkCollation&) = delete;

  // Appends the collation's key of link to keys.
  void AppendKey(std::string& keys, std::string_view link);

  // Whether this collation orders ASCII text character by character, so that
  // ASCII links have keys of their own.
  [[nodiscard]] bool HasAsciiKeys() const { return FAsciiWeights != nullptr; }
  // Writes the ASCII key of link at out (room for link.size() bytes) and
  // returns the end of what it wrote; nullptr, with part of a key written,
  // when link has a byte outside ASCII. Only when HasAsciiKeys().
  char* WriteAsciiKey(char* out, std::string_view link) const;

 private:
  std::unique_ptr<icu::Collator> FCollator;
  const std::array<std::uint8_t, 128>* FAsciiWeights = nullptr;
  bool FPrintablesWeigh = false;  // no printable ASCII character is ignored
  std::string FFolded;            // a link being collated, case-folded
  std::u16string FUtf16;          // the same in UTF-16
};

// link with every valid UTF-8 character case-folded and every invalid byte
// kept as it is. Links equal after folding differ only in letter case.
void FoldCase(std::string_view link, std::string& folded);

// The locale whose collation orders the links: the user's (LC_ALL, LC_COLLATE,
// LANG), or the root locale ("") for the C and POSIX locales, whose collation
// would tell letter cases apart.
[[nodiscard]] std::string CollationLocale();

}  // namespace pictaro

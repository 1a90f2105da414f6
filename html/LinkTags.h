// Which tags carry links, and in which attributes. A tag's link attributes are
// written as a list of names each enclosed by colons (":SRC:LONGDESC:"); a tag
// outside the table, or one whose kind the caller left out, has the empty list ":".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pictaro {

// The tag kinds a parser can record links for; the ordinal is the bit number
// of the kind in the numeric form of a TParsableTagSet.
enum class TParsableTags : std::uint8_t {
  ptA,
  ptLINK,
  ptSCRIPT,
  ptIMG,
  ptOBJECT,
  ptAPPLET,
  ptINPUT,
  ptAREA,
  ptFORM,
  ptFRAME,
  ptIFRAME,
  ptQ,
  ptBLOCKQUOTE,
  ptINS,
  ptDEL,
  ptHEAD,
  ptBASE,
  ptBODY,
  ptPARAM,
  ptMETA,
};

inline constexpr int ParsableTagCount = 20;

// A set of tag kinds with its numeric form: bit n stands for the kind of ordinal n.
class TParsableTagSet {
 public:
  constexpr TParsableTagSet() = default;
  // Bits above the twenty kinds are dropped.
  static constexpr TParsableTagSet FromNumber(std::uint32_t bits) {
    TParsableTagSet set;
    set.FBits = bits & AllBits;
    return set;
  }
  static constexpr TParsableTagSet All() { return FromNumber(AllBits); }

  constexpr std::uint32_t Number() const { return FBits; }
  constexpr bool Contains(TParsableTags tag) const { return (FBits & Bit(tag)) != 0; }
  friend constexpr bool operator==(TParsableTagSet, TParsableTagSet) = default;

 private:
  static constexpr std::uint32_t AllBits = (std::uint32_t{1} << ParsableTagCount) - 1;
  static constexpr std::uint32_t Bit(TParsableTags tag) {
    return std::uint32_t{1} << static_cast<unsigned>(tag);
  }

  std::uint32_t FBits = 0;
};

// The kind of a table tag by its upper-case name ("IMG"); none for other names.
[[nodiscard]] std::optional<TParsableTags> TagKind(std::string_view upperTagName);
// The upper-case name of a kind's tag.
[[nodiscard]] std::string_view TagName(TParsableTags kind);

// The link attribute list of a tag, by its upper-case name ("IMG", "/A"): the
// table's list when the tag is in the table and its kind is in tags, ":" otherwise.
// With responsivePictures, and IMG in tags, IMG also lists SRCSET, DATA-SRC and
// DATA-SRCSET, and SOURCE (of a PICTURE element) lists SRCSET.
[[nodiscard]] std::string_view LinkAttributeList(std::string_view upperTagName,
                                                 TParsableTagSet tags,
                                                 bool responsivePictures = false);

// Whether ":" + name + ":" occurs in list, the name compared ignoring letter case.
[[nodiscard]] bool IsLinkAttribute(std::string_view list, std::string_view name);

}  // namespace pictaro

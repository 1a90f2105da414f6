// Which tags carry links, and in which attributes. A tag's link attributes are
// written as a list of names each enclosed by colons (":SRC:LONGDESC:"); a tag
// outside the table, or one whose kind the caller left out, has the empty list ":".
// The scanner names a tag and an attribute once, when it reads them, by the few
// names the tag actions know; every later test is a comparison of small numbers.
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

// The tag names the scanner and the tag actions tell apart: first the table's
// tags, with the ordinals of their kinds, then the others they act on.
enum class TTagName : std::uint8_t {
  tnA,
  tnLINK,
  tnSCRIPT,
  tnIMG,
  tnOBJECT,
  tnAPPLET,
  tnINPUT,
  tnAREA,
  tnFORM,
  tnFRAME,
  tnIFRAME,
  tnQ,
  tnBLOCKQUOTE,
  tnINS,
  tnDEL,
  tnHEAD,
  tnBASE,
  tnBODY,
  tnPARAM,
  tnMETA,
  tnSTYLE,
  tnSOURCE,
  tnEndA,       // "/A"
  tnEndOBJECT,  // "/OBJECT"
  tnEndAPPLET,  // "/APPLET"
  tnOther,      // every other name, the empty one included
};

// The name of a tag as written, in any letter case ("img", "/A").
[[nodiscard]] TTagName TagNameOf(std::string_view name);
// The kind of a table tag; none for the others.
[[nodiscard]] std::optional<TParsableTags> TagKind(TTagName tag);
// The upper-case name of a kind's tag.
[[nodiscard]] std::string_view TagName(TParsableTags kind);

// The attribute names the tag actions know: the link attributes of the table
// (and of responsive pictures), then those that steer the actions.
enum class TAttrName : std::uint8_t {
  anHREF,
  anSRC,
  anFOR,
  anLONGDESC,
  anUSEMAP,
  anLOWSRC,
  anCLASSID,
  anDATA,
  anARCHIVE,
  anCODE,
  anACTION,
  anCITE,
  anPROFILE,
  anBACKGROUND,
  anSRCSET,
  anDATA_SRC,
  anDATA_SRCSET,
  anCODEBASE,
  anNAME,
  anCONTENT,
  anHTTP_EQUIV,
  anVALUETYPE,
  anVALUE,
};

inline constexpr int AttrNameCount = 23;

// The name of an attribute as written, in any letter case; none for a name
// the tag actions do not know.
[[nodiscard]] std::optional<TAttrName> AttrNameOf(std::string_view name);

// A set of attribute names.
class TAttrNameSet {
 public:
  constexpr TAttrNameSet() = default;
  constexpr void Add(TAttrName name) { FBits |= Bit(name); }
  constexpr bool Contains(TAttrName name) const { return (FBits & Bit(name)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TAttrNameSet, TAttrNameSet) = default;

 private:
  static constexpr std::uint32_t Bit(TAttrName name) {
    return std::uint32_t{1} << static_cast<unsigned>(name);
  }

  std::uint32_t FBits = 0;
};

// The link attributes of a tag: the table's list when the tag is in the table
// and its kind is in tags, none otherwise. With responsivePictures, and IMG in
// tags, IMG also has SRCSET, DATA-SRC and DATA-SRCSET, and SOURCE (of a
// PICTURE element) has SRCSET.
[[nodiscard]] TAttrNameSet LinkAttributes(TTagName tag, TParsableTagSet tags,
                                          bool responsivePictures = false);

}  // namespace pictaro

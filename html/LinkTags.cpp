/*
 * Turns tag and attribute names into small ordinals and tells which attributes of a tag hold
 * links. Both name tables and the link sets are built at compile time, so the functions only look
 * up constants and share no changing state. A name goes through TagNameOf or AttrNameOf once;
 * LinkAttributes then takes the tag's ordinal through TagKind to a ready-made set. This works only
 * while the arrays keep the order of their enums.
 */
#include "html/LinkTags.h"

#include <array>
#include <stdexcept>

#include "html/NameTable.h"

namespace pictaro {

namespace {

// The upper-case names of TTagName, by ordinal (tnOther has none).
constexpr std::array<std::string_view, static_cast<std::size_t>(TTagName::tnOther)> TagNames{
    "A",     "LINK",   "SCRIPT", "IMG",        "OBJECT", "APPLET",  "INPUT",  "AREA", "FORM",
    "FRAME", "IFRAME", "Q",      "BLOCKQUOTE", "INS",    "DEL",     "HEAD",   "BASE", "BODY",
    "PARAM", "META",   "STYLE",  "SOURCE",     "/A",     "/OBJECT", "/APPLET"};

// A name left out of the array would shift the later ones and leave an empty last element, which
// the check of the last name catches. The third check guards the cast in TagKind.
static_assert(TagNames[static_cast<std::size_t>(TTagName::tnMETA)] == "META");
static_assert(TagNames[static_cast<std::size_t>(TTagName::tnEndAPPLET)] == "/APPLET");
static_assert(static_cast<int>(TTagName::tnMETA) == static_cast<int>(TParsableTags::ptMETA));

// The upper-case names of TAttrName, by ordinal.
constexpr std::array<std::string_view, AttrNameCount> AttrNames{
    "HREF",    "SRC",        "FOR",        "LONGDESC",  "USEMAP",      "LOWSRC",
    "CLASSID", "DATA",       "ARCHIVE",    "CODE",      "ACTION",      "CITE",
    "PROFILE", "BACKGROUND", "SRCSET",     "DATA-SRC",  "DATA-SRCSET", "CODEBASE",
    "NAME",    "CONTENT",    "HTTP-EQUIV", "VALUETYPE", "VALUE"};

static_assert(AttrNames[static_cast<std::size_t>(TAttrName::anVALUE)] == "VALUE");

constexpr TNameTable<TagNames.size()> TagTable(TagNames);
constexpr TNameTable<AttrNames.size()> AttrTable(AttrNames);

// The names of a colon list (":SRC:LONGDESC:") as a set; every name must be known.
constexpr TAttrNameSet SetOfList(std::string_view list) {
  TAttrNameSet set;
  // Starting at 1 skips the opening colon. For ":SRC:FOR:" the colons at 4 and 8 give SRC and FOR,
  // then start is 9, the size, and the loop ends; ":" gives the empty set. The closing colon is
  // required: without it find returns npos and colon + 1 wraps to 0.
  for (std::size_t start = 1; start < list.size();) {
    const std::size_t colon = list.find(':', start);
    const std::size_t index = AttrTable.Find(list.substr(start, colon - start));
    // Reaching this throw while a constexpr set is being built stops compilation, so a misspelt
    // name cannot get into the tables.
    if (index == AttrNames.size()) throw std::logic_error("unknown link attribute");
    set.Add(static_cast<TAttrName>(index));
    start = colon + 1;
  }
  return set;
}

// Each table tag's link attributes, by the ordinal of its kind.
constexpr std::array<std::string_view, ParsableTagCount> LinkLists{
    ":HREF:",                         // A
    ":HREF:",                         // LINK
    ":SRC:FOR:",                      // SCRIPT
    ":SRC:LONGDESC:USEMAP:LOWSRC:",   // IMG
    ":CLASSID:DATA:ARCHIVE:USEMAP:",  // OBJECT
    ":CODE:ARCHIVE:",                 // APPLET
    ":SRC:USEMAP:",                   // INPUT
    ":HREF:",                         // AREA
    ":ACTION:",                       // FORM
    ":LONGDESC:SRC:",                 // FRAME
    ":LONGDESC:SRC:",                 // IFRAME
    ":CITE:",                         // Q
    ":CITE:",                         // BLOCKQUOTE
    ":CITE:",                         // INS
    ":CITE:",                         // DEL
    ":PROFILE:",                      // HEAD
    ":",                              // BASE
    ":BACKGROUND:",                   // BODY
    ":",                              // PARAM
    ":",                              // META
};

// A list belongs to its kind by position alone, so the rows of LinkLists must keep the order of
// TParsableTags.
constexpr std::array<TAttrNameSet, ParsableTagCount> LinkSets = [] {
  std::array<TAttrNameSet, ParsableTagCount> sets;
  for (std::size_t kind = 0; kind < sets.size(); ++kind) sets[kind] = SetOfList(LinkLists[kind]);
  return sets;
}();

// The pictures of responsive pages.
constexpr TAttrNameSet ResponsiveImgLinks =
    SetOfList(":SRC:LONGDESC:USEMAP:LOWSRC:SRCSET:DATA-SRC:DATA-SRCSET:");
constexpr TAttrNameSet ResponsiveSourceLinks = SetOfList(":SRCSET:");

}  // namespace

// For an unknown name Find returns the table's size, 25, which is the ordinal of tnOther, so the
// cast needs no test.
TTagName TagNameOf(std::string_view name) { return static_cast<TTagName>(TagTable.Find(name)); }

std::optional<TParsableTags> TagKind(TTagName tag) {
  // Ordinals match only below 20: tnMETA (19) becomes ptMETA, while tnSTYLE (20) has no kind.
  if (static_cast<int>(tag) >= ParsableTagCount) return std::nullopt;
  return static_cast<TParsableTags>(tag);
}

std::string_view TagName(TParsableTags kind) { return TagNames[static_cast<std::size_t>(kind)]; }

std::optional<TAttrName> AttrNameOf(std::string_view name) {
  const std::size_t index = AttrTable.Find(name);
  if (index == AttrNames.size()) return std::nullopt;
  return static_cast<TAttrName>(index);
}

TAttrNameSet LinkAttributes(TTagName tag, TParsableTagSet tags, bool responsivePictures) {
  // This comes before the TagKind test because SOURCE has no kind and would get the empty set
  // there; the IMG bit decides for it instead.
  if (responsivePictures && tags.Contains(TParsableTags::ptIMG)) {
    if (tag == TTagName::tnIMG) return ResponsiveImgLinks;
    if (tag == TTagName::tnSOURCE) return ResponsiveSourceLinks;
  }
  const std::optional<TParsableTags> kind = TagKind(tag);
  if (!kind || !tags.Contains(*kind)) return {};
  return LinkSets[static_cast<std::size_t>(*kind)];
}

}  // namespace pictaro

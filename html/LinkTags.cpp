#include "html/LinkTags.h"

#include <array>

#include "platform/Text.h"

namespace pictaro {

namespace {

struct TagLinks {
  TParsableTags Kind;
  std::string_view Name;
  std::string_view Attributes;
};

constexpr std::array<TagLinks, ParsableTagCount> TagTable{{
    {TParsableTags::ptA, "A", ":HREF:"},
    {TParsableTags::ptLINK, "LINK", ":HREF:"},
    {TParsableTags::ptSCRIPT, "SCRIPT", ":SRC:FOR:"},
    {TParsableTags::ptIMG, "IMG", ":SRC:LONGDESC:USEMAP:LOWSRC:"},
    {TParsableTags::ptOBJECT, "OBJECT", ":CLASSID:DATA:ARCHIVE:USEMAP:"},
    {TParsableTags::ptAPPLET, "APPLET", ":CODE:ARCHIVE:"},
    {TParsableTags::ptINPUT, "INPUT", ":SRC:USEMAP:"},
    {TParsableTags::ptAREA, "AREA", ":HREF:"},
    {TParsableTags::ptFORM, "FORM", ":ACTION:"},
    {TParsableTags::ptFRAME, "FRAME", ":LONGDESC:SRC:"},
    {TParsableTags::ptIFRAME, "IFRAME", ":LONGDESC:SRC:"},
    {TParsableTags::ptQ, "Q", ":CITE:"},
    {TParsableTags::ptBLOCKQUOTE, "BLOCKQUOTE", ":CITE:"},
    {TParsableTags::ptINS, "INS", ":CITE:"},
    {TParsableTags::ptDEL, "DEL", ":CITE:"},
    {TParsableTags::ptHEAD, "HEAD", ":PROFILE:"},
    {TParsableTags::ptBASE, "BASE", ":"},
    {TParsableTags::ptBODY, "BODY", ":BACKGROUND:"},
    {TParsableTags::ptPARAM, "PARAM", ":"},
    {TParsableTags::ptMETA, "META", ":"},
}};

}  // namespace

std::optional<TParsableTags> TagKind(std::string_view upperTagName) {
  for (const TagLinks& tag : TagTable) {
    if (tag.Name == upperTagName) return tag.Kind;
  }
  return std::nullopt;
}

std::string_view TagName(TParsableTags kind) {
  return TagTable[static_cast<std::size_t>(kind)].Name;
}

std::string_view LinkAttributeList(std::string_view upperTagName, TParsableTagSet tags,
                                   bool responsivePictures) {
  if (responsivePictures && tags.Contains(TParsableTags::ptIMG)) {
    if (upperTagName == "IMG") return ":SRC:LONGDESC:USEMAP:LOWSRC:SRCSET:DATA-SRC:DATA-SRCSET:";
    if (upperTagName == "SOURCE") return ":SRCSET:";
  }
  for (const TagLinks& tag : TagTable) {
    if (tag.Name == upperTagName) return tags.Contains(tag.Kind) ? tag.Attributes : ":";
  }
  return ":";
}

bool IsLinkAttribute(std::string_view list, std::string_view name) {
  if (name.size() + 2 > list.size()) return false;
  for (std::size_t colon = 0; colon + name.size() + 1 < list.size(); ++colon) {
    if (list[colon] == ':' && list[colon + name.size() + 1] == ':' &&
        EqualsIgnoringCase(list.substr(colon + 1, name.size()), name)) {
      return true;
    }
  }
  return false;
}

}  // namespace pictaro

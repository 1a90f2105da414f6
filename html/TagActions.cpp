// What THtmlParser does with a tag once its name and attributes are read: the
// robots rule, the document base, the code bases of OBJECT and APPLET, PARAM
// references, the refresh target, the tag's link attributes and the end of an
// anchor, in this order.
#include <algorithm>
#include <cstdint>
#include <string>

#include "html/AbsUrl.h"
#include "html/BaseStack.h"
#include "html/ByteWords.h"
#include "html/HtmlPars.h"
#include "html/LinkText.h"
#include "html/SrcSet.h"
#include "platform/Text.h"

namespace pictaro {

namespace {

// Whether text holds a CR or an LF, eight bytes at a time (links seldom do).
bool HasLineBreak(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = WordAt(text.data() + i);
    if ((BytesEqualTo(word, '\r') | BytesEqualTo(word, '\n')) != 0) return true;
  }
  for (; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') return true;
  }
  return false;
}

}  // namespace

void THtmlParser::ActOnTag(TBaseStack& bases) {
  // A page that forbids indexing yields no links at all, whatever came before.
  if (FTagName == TTagName::tnMETA && IsRobotsNoIndex()) {
    FLinkList.Clear();
    FTagList.Clear();
    FNoIndex = true;
    FParsed = true;
    return;
  }

  // The document base changes for the links after it only; it is kept as written.
  if (FTagName == TTagName::tnBASE) {
    const std::string_view href = FAttrs.Value(TAttrName::anHREF);
    if (!href.empty()) bases.SetDocument(href);
  } else if (FTagName == TTagName::tnOBJECT || FTagName == TTagName::tnAPPLET) {
    const std::string_view codeBase = FAttrs.Value(TAttrName::anCODEBASE);
    if (!codeBase.empty()) bases.PushCodeBase(codeBase);
  } else if (FTagName == TTagName::tnEndOBJECT || FTagName == TTagName::tnEndAPPLET) {
    bases.Pop();
  }

  if (FParseTags.Contains(TParsableTags::ptPARAM) && FTagName == TTagName::tnPARAM &&
      EqualsIgnoringCase(FAttrs.Value(TAttrName::anVALUETYPE), "REF")) {
    AddLink(StripScheme(FAttrs.Value(TAttrName::anVALUE)), false, bases);
  }

  // The refresh target is what follows the first "=" of CONTENT, quotes and all.
  if (FParseTags.Contains(TParsableTags::ptMETA) && FTagName == TTagName::tnMETA &&
      EqualsIgnoringCase(FAttrs.Value(TAttrName::anHTTP_EQUIV), "REFRESH")) {
    const std::string_view content = FAttrs.Value(TAttrName::anCONTENT);
    const std::size_t equals = content.find('=');
    AddLink(equals == std::string_view::npos ? content : content.substr(equals + 1), false, bases);
  }

  if (FPos > FStartPos) RecordAttributeLinks(bases);

  if (FTagName == TTagName::tnEndA && FAnchorTag >= 0) CloseAnchor();
}

// Only the whole value counts: a CONTENT listing a second rule does not.
bool THtmlParser::IsRobotsNoIndex() const {
  return EqualsIgnoringCase(FAttrs.Value(TAttrName::anNAME), "ROBOTS") &&
         EqualsIgnoringCase(FAttrs.Value(TAttrName::anCONTENT), "NOINDEX");
}

// Each occurrence of a link attribute, newest first, records the value written last.
void THtmlParser::RecordAttributeLinks(TBaseStack& bases) {
  FAttrs.ForEachLinkAttribute([&](TAttrName name, std::string_view value) {
    if (FTagName == TTagName::tnOBJECT) {
      if (name == TAttrName::anARCHIVE) {
        AddLinkList(value, ' ', true, bases);
      } else {
        AddLink(value, name == TAttrName::anCLASSID || name == TAttrName::anDATA, bases);
      }
    } else if (FTagName == TTagName::tnAPPLET) {
      if (name == TAttrName::anARCHIVE) {
        AddLinkList(value, ',', true, bases);
      } else {
        AddLink(value, name == TAttrName::anCODE, bases);
      }
    } else if (name == TAttrName::anSRCSET || name == TAttrName::anDATA_SRCSET) {
      ForEachSrcSetUrl(value, [&](std::string_view url) { AddPicture(url, bases); });
    } else if (name == TAttrName::anDATA_SRC) {
      if (!value.empty()) AddPicture(value, bases);
    } else if (name == TAttrName::anPROFILE) {
      AddLinkList(value, ' ', false, bases);
    } else {
      AddLink(value, false, bases);
    }
  });
}

// The anchor's tag text becomes the text it encloses, on one line, trimmed.
void THtmlParser::CloseAnchor() {
  std::replace_if(
      FAnchorText.begin(), FAnchorText.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  FTagList.Replace(FAnchorTag, TrimBlanks(FAnchorText));
  FAnchorTag = -1;
}

// Records one link with the text of the tag it came from. A link of an A tag
// opens an anchor that collects the text up to "/A".
void THtmlParser::AddLink(std::string_view link, bool inner, TBaseStack& bases) {
  // Only the tags of the table record links.
  const int tag = FTagList.Add(*TagKind(FTagName));
  FLinkList.Add(Recorded(link, inner, bases), tag);
  if (FTagName == TTagName::tnA) {
    FAnchorTag = tag;
    FAnchorText.clear();
  }
}

// Records a picture of a responsive page as an IMG link, also when it stands
// in a SOURCE tag, so the crawl takes it for a picture.
void THtmlParser::AddPicture(std::string_view link, TBaseStack& bases) {
  FLinkList.Add(Recorded(link, false, bases), FTagList.Add(TParsableTags::ptIMG));
}

// A link as it is recorded: resolved against the innermost code base (inner)
// or the document base when links are resolved, without line breaks. It is
// put together in a buffer the parser keeps (a link as written without line
// breaks is the page's own text): most links of a page are repeats, which the
// link list does not copy.
std::string_view THtmlParser::Recorded(std::string_view link, bool inner, TBaseStack& bases) {
  if (FAbsoluteLinks) {
    AssignAbsoluteUrl(FLink, link, inner ? bases.Innermost() : bases.Document());
  } else if (!HasLineBreak(link)) {
    return link;
  } else {
    FLink.assign(link);
  }
  if (HasLineBreak(FLink)) std::erase_if(FLink, [](char c) { return c == '\r' || c == '\n'; });
  return FLink;
}

// Records each piece of a list: the empty text after a trailing separator is
// no link, but an empty list is one empty link.
void THtmlParser::AddLinkList(std::string_view links, char separator, bool inner,
                              TBaseStack& bases) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = links.find(separator, start);
    if (at == std::string_view::npos) {
      if (start == 0 || start < links.size()) AddLink(links.substr(start), inner, bases);
      return;
    }
    AddLink(links.substr(start, at - start), inner, bases);
    start = at + 1;
  }
}

}  // namespace pictaro

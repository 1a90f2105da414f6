// THtmlParser: its settings, its page text, the scan loop and the scanner that
// walks the text from tag to tag. What a tag does once read is in TagActions.cpp.
#include "html/HtmlPars.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "html/BaseStack.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace pictaro {

namespace {

// The classes of the characters the scanner stops at, one table lookup each.
enum : std::uint8_t { White = 1, EndsName = 2, EndsValue = 4 };

constexpr std::array<std::uint8_t, 256> CharClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (const char c : {'\t', '\n', '\r', ' '})
    classes[static_cast<unsigned char>(c)] = White | EndsName | EndsValue;
  classes['='] = EndsName;
  classes['>'] = EndsName | EndsValue;
  return classes;
}();

bool Is(char c, std::uint8_t classes) {
  return (CharClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

// The page text as the program reads a file: up to the first NUL byte, its
// lines (split at CR, LF or CR LF) each followed by CR LF.
std::string TextOfFile(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      text += "\r\n";
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      text += c;
    }
  }
  if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') text += "\r\n";
  return text;
}

}  // namespace

void THtmlParser::SetParseTags(TParsableTagSet tags) {
  if (tags == FParseTags) return;
  FParseTags = tags;
  ResetResults();
}

void THtmlParser::SetAbsoluteLinks(bool absolute) {
  if (absolute == FAbsoluteLinks) return;
  FAbsoluteLinks = absolute;
  ResetResults();
}

void THtmlParser::SetResponsivePictures(bool responsive) {
  if (responsive == FResponsivePictures) return;
  FResponsivePictures = responsive;
  ResetResults();
}

void THtmlParser::SetBaseUrl(std::string_view url) {
  if (url == FBaseUrl) return;
  FBaseUrl = url;
  ResetResults();
}

void THtmlParser::SetHtml(std::string html) {
  FHtml = std::move(html);
  FStartPos = 0;
  FEndPos = NoEndPos;
  ResetResults();
}

// The file's bytes go before the new text replaces the old one, so no more
// than two copies of a page are held at once.
void THtmlParser::LoadFromFile(const std::string& fileName) {
  std::string text;
  {
    std::string bytes;
    if (!platform::ReadWholeFile(fileName, bytes, PageFileMax)) {
      if (errno == EFBIG) return SetHtml({});
      throw Exception(
          Format("Cannot open file \"%s\". %s", fileName.c_str(), std::strerror(errno)));
    }
    text = TextOfFile(bytes);
  }
  SetHtml(std::move(text));
}

void THtmlParser::SetStartPos(std::size_t pos) {
  if (pos == FStartPos) return;
  FStartPos = pos;
  ResetResults();
}

void THtmlParser::SetEndPos(std::size_t pos) {
  if (pos == FEndPos) return;
  FEndPos = pos;
  ResetResults();
}

void THtmlParser::ResetResults() {
  FLinkList.Clear();
  FTagList.Clear();
  FNoIndex = false;
  FParsed = false;
}

int THtmlParser::LinkCount() {
  Scan();
  return FLinkList.Count();
}

const std::string& THtmlParser::LinkUrl(int index) {
  Scan();
  CheckIndex(index);
  return FLinkList.Url(index);
}

const std::string& THtmlParser::LinkTag(int index) {
  Scan();
  CheckIndex(index);
  return FTagList[FLinkList.Tag(index)];
}

void THtmlParser::CheckIndex(int index) {
  if (index < 0 || index >= FLinkList.Count()) {
    throw Exception(Format("List index out of bounds (%d)", index));
  }
}

void THtmlParser::Scan() {
  if (FParsed) return;
  FParsed = true;
  FAnchorTag = -1;
  FAnchorText.clear();
  TBaseStack bases(FBaseUrl);
  FPos = 0;
  ScanTags(bases);
}

void THtmlParser::ScanTags(TBaseStack& bases) {
  while (FPos < FEndPos && NextTag()) {
    if (std::string_view(FHtml).substr(FPos).starts_with("!--")) {
      SkipPast("-->");
      continue;
    }
    ParseTag(bases);
    if (FNoIndex) return;
    // Scripts and style sheets are never scanned for tags or anchor text.
    if (FTagName == TTagName::tnSCRIPT) {
      SkipPast("/SCRIPT");
      SkipTo('>');
    } else if (FTagName == TTagName::tnSTYLE) {
      SkipPast("/STYLE");
      SkipTo('>');
    }
  }
}

// Moves just past the next c (never a letter, so case plays no part); at the
// end of the text stops there and reports false. The closing ">" of a tag is
// most often the very next character.
bool THtmlParser::SkipTo(char c) {
  if (FPos < FHtml.size() && FHtml[FPos] == c) {
    ++FPos;
    return true;
  }
  const void* found = std::memchr(FHtml.data() + FPos, c, FHtml.size() - FPos);
  if (found == nullptr) {
    FPos = FHtml.size();
    return false;
  }
  FPos = static_cast<std::size_t>(static_cast<const char*>(found) - FHtml.data()) + 1;
  return true;
}

// Moves just past the next occurrence of upperText in any letter case, or to
// the end of the text.
void THtmlParser::SkipPast(std::string_view upperText) {
  while (SkipTo(upperText.front())) {
    const std::size_t found = FPos - 1;
    if (EqualsIgnoringCase(std::string_view(FHtml).substr(found, upperText.size()), upperText)) {
      FPos = found + upperText.size();
      return;
    }
  }
}

void THtmlParser::SkipWhite() {
  while (FPos < FHtml.size() && Is(FHtml[FPos], White)) ++FPos;
}

// The next name as written, up to a white character, "=", ">" or the end;
// FPos stays on the character that ended it. Empty when there is none.
std::string_view THtmlParser::ReadName() {
  SkipWhite();
  const std::size_t start = FPos;
  while (FPos < FHtml.size() && !Is(FHtml[FPos], EndsName)) ++FPos;
  return std::string_view(FHtml).substr(start, FPos - start);
}

// The value after "=" (white space allowed around it): quoted, up to the same
// quote or the end; unquoted, up to a white character, ">" or the end. Empty
// when no "=" follows.
std::string_view THtmlParser::ReadValue() {
  SkipWhite();
  if (FPos >= FHtml.size() || FHtml[FPos] != '=') return {};
  ++FPos;
  SkipWhite();
  if (FPos >= FHtml.size()) return {};
  const std::string_view html(FHtml);
  const char first = html[FPos];
  if (first == '"' || first == '\'') {
    const std::size_t start = FPos + 1;
    const std::size_t close = html.find(first, start);
    if (close == std::string_view::npos) {
      FPos = html.size();
      return html.substr(start);
    }
    FPos = close + 1;
    return html.substr(start, close - start);
  }
  const std::size_t start = FPos;
  while (FPos < html.size() && !Is(html[FPos], EndsValue)) ++FPos;
  return html.substr(start, FPos - start);
}

// Moves just past the next "<", adding the text passed over to an open anchor.
bool THtmlParser::NextTag() {
  const std::size_t start = FPos;
  if (!SkipTo('<')) return false;
  if (FAnchorTag >= 0) {
    FAnchorText.append(FHtml, start, FPos - 1 - start);
    FAnchorText += ' ';
  }
  return true;
}

void THtmlParser::ParseTag(TBaseStack& bases) {
  FTagName = TagNameOf(ReadName());
  FAttrs.Clear(LinkAttributes(FTagName, FParseTags, FResponsivePictures));
  for (;;) {
    const std::string_view name = ReadName();
    if (name.empty()) break;
    FAttrs.Add(name, TrimBlanks(ReadValue()));
  }
  ActOnTag(bases);
  if (!FNoIndex) SkipTo('>');
}

}  // namespace pictaro

#include "platform/gui/ImageSpacing.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/Text.h"

namespace pictaro::gui {

namespace {

constexpr std::string_view Mark = "pictaro-space:";

// The blanks of HTML between attributes (not every control byte).
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "3", " 3px", "+3": the leading whole number, limited; anything else is 0.
int SpacingValue(std::string_view value) {
  while (!value.empty() && IsHtmlSpace(value.front())) value.remove_prefix(1);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  if (digits == 0) return 0;
  if (digits > 3) return MaxImageSpacing;
  int number = 0;
  std::from_chars(value.data(), value.data() + digits, number);
  return std::min(number, MaxImageSpacing);
}

// One tag read from its '<' to just past its '>' (or to the end of the text).
struct TTag {
  std::string_view Name;
  bool Closing = false;
  std::size_t End = 0;
  std::optional<std::size_t> SourceStart;  // where the value of the first SRC begins
  TImageSpacing Spacing;
};

class TTagReader {
 public:
  explicit TTagReader(std::string_view html) : FHtml(html) {}

  // Reads the tag at pos, which holds '<' followed by a letter or '/'.
  TTag Read(std::size_t pos) {
    TTag tag;
    FPos = pos + 1;
    if (FHtml[FPos] == '/') {
      tag.Closing = true;
      ++FPos;
    }
    tag.Name = ReadName();
    bool seenSource = false;
    bool seenHorizontal = false;
    bool seenVertical = false;
    while (true) {
      while (FPos < FHtml.size() && (IsHtmlSpace(FHtml[FPos]) || FHtml[FPos] == '/')) ++FPos;
      if (FPos >= FHtml.size()) break;
      if (FHtml[FPos] == '>') {
        ++FPos;
        break;
      }
      const std::string_view name = ReadName();
      const auto [valueStart, value] = ReadValue();
      // The first of attributes of one name counts, as in a browser.
      if (EqualsIgnoringCase(name, "src") && !seenSource) {
        seenSource = true;
        tag.SourceStart = valueStart;
      } else if (EqualsIgnoringCase(name, "hspace") && !seenHorizontal) {
        seenHorizontal = true;
        tag.Spacing.Horizontal = SpacingValue(value);
      } else if (EqualsIgnoringCase(name, "vspace") && !seenVertical) {
        seenVertical = true;
        tag.Spacing.Vertical = SpacingValue(value);
      }
    }
    tag.End = FPos;
    return tag;
  }

 private:
  // A name ends at a blank, '/', '>' or '='; a name that would be empty takes
  // one character, so that reading always moves on.
  std::string_view ReadName() {
    const std::size_t start = FPos;
    while (FPos < FHtml.size() && !IsHtmlSpace(FHtml[FPos]) && FHtml[FPos] != '/' &&
           FHtml[FPos] != '>' && (FHtml[FPos] != '=' || FPos == start))
      ++FPos;
    return FHtml.substr(start, FPos - start);
  }

  // "=value", "= 'value'", '="value"' or nothing: where the value starts and the value.
  std::pair<std::size_t, std::string_view> ReadValue() {
    std::size_t pos = FPos;
    while (pos < FHtml.size() && IsHtmlSpace(FHtml[pos])) ++pos;
    if (pos >= FHtml.size() || FHtml[pos] != '=') return {FPos, {}};
    ++pos;
    while (pos < FHtml.size() && IsHtmlSpace(FHtml[pos])) ++pos;
    if (pos < FHtml.size() && (FHtml[pos] == '"' || FHtml[pos] == '\'')) {
      const char quote = FHtml[pos];
      const std::size_t start = pos + 1;
      const std::size_t end = std::min(FHtml.find(quote, start), FHtml.size());
      FPos = std::min(end + 1, FHtml.size());
      return {start, FHtml.substr(start, end - start)};
    }
    const std::size_t start = pos;
    while (pos < FHtml.size() && !IsHtmlSpace(FHtml[pos]) && FHtml[pos] != '>') ++pos;
    FPos = pos;
    return {start, FHtml.substr(start, pos - start)};
  }

  std::string_view FHtml;
  std::size_t FPos = 0;
};

// The position after the end tag of a raw-text element (script, style), whose
// content is never markup; the end of the text when it has none.
std::size_t SkipRawText(std::string_view html, std::size_t pos, std::string_view lowerName) {
  while ((pos = html.find("</", pos)) != std::string_view::npos) {
    if (EqualsIgnoringCase(html.substr(pos + 2, lowerName.size()), lowerName)) return pos;
    pos += 2;
  }
  return html.size();
}

}  // namespace

std::string MarkImageSpacing(std::string_view html) {
  std::string marked;
  marked.reserve(html.size());
  std::size_t copied = 0;
  std::size_t pos = 0;
  TTagReader reader(html);
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    if (html.substr(pos, 4) == "<!--") {
      const std::size_t end = html.find("-->", pos + 4);
      pos = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    if (pos + 1 >= html.size() || !(IsLetter(html[pos + 1]) || html[pos + 1] == '/')) {
      ++pos;
      continue;
    }
    const TTag tag = reader.Read(pos);
    pos = tag.End;
    if (tag.Closing) continue;
    if (EqualsIgnoringCase(tag.Name, "script") || EqualsIgnoringCase(tag.Name, "style")) {
      pos = SkipRawText(html, pos, EqualsIgnoringCase(tag.Name, "script") ? "script" : "style");
    } else if (EqualsIgnoringCase(tag.Name, "img") && tag.SourceStart &&
               tag.Spacing != TImageSpacing{}) {
      marked.append(html.substr(copied, *tag.SourceStart - copied));
      marked += Mark;
      marked +=
          std::to_string(tag.Spacing.Horizontal) + "," + std::to_string(tag.Spacing.Vertical) + ":";
      copied = *tag.SourceStart;
    }
  }
  marked.append(html.substr(copied));
  return marked;
}

TImageSpacing TakeImageSpacing(std::string& source) {
  if (source.compare(0, Mark.size(), Mark) != 0) return {};
  std::string_view rest = std::string_view(source).substr(Mark.size());
  TImageSpacing spacing;
  const auto comma = std::from_chars(rest.data(), rest.data() + rest.size(), spacing.Horizontal);
  if (comma.ec != std::errc() || comma.ptr == rest.data() + rest.size() || *comma.ptr != ',')
    return {};
  const auto colon = std::from_chars(comma.ptr + 1, rest.data() + rest.size(), spacing.Vertical);
  if (colon.ec != std::errc() || colon.ptr == rest.data() + rest.size() || *colon.ptr != ':')
    return {};
  spacing.Horizontal = std::clamp(spacing.Horizontal, 0, MaxImageSpacing);
  spacing.Vertical = std::clamp(spacing.Vertical, 0, MaxImageSpacing);
  source.erase(0, Mark.size() + static_cast<std::size_t>(colon.ptr + 1 - rest.data()));
  return spacing;
}

}  // namespace pictaro::gui

/*
 * Pulls addresses out of the raw bytes of several drop formats. Text formats go through
 * LineReader, which cuts the bytes at the first NUL and hands out views, while the "HTML Format"
 * reader first turns the block's header into NAME=VALUE lines and then gives THtmlParser a
 * document and a window to scan. Plain text and "FileContents" count an address only when TUrl
 * accepts it. Malformed counts and offsets are clamped or rejected before they are used as
 * positions.
 */
#include "components/DropFormats.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "html/HtmlPars.h"
#include "html/Url.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace pictaro {

namespace {

// Without a NUL, find gives npos and substr keeps the whole text.
std::string_view BeforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The value of a NAME=VALUE line when its name (the text before its first "=")
// equals name ignoring letter case.
std::optional<std::string_view> ValueOfLine(std::string_view line, std::string_view name) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || !EqualsIgnoringCase(line.substr(0, equals), name)) {
    return std::nullopt;
  }
  return line.substr(equals + 1);
}

// The value of the first line named name.
std::optional<std::string_view> ValueOf(const std::vector<std::string>& lines,
                                        std::string_view name) {
  for (const std::string& line : lines) {
    if (const auto value = ValueOfLine(line, name)) return value;
  }
  return std::nullopt;
}

// from_chars takes a leading "-" but not a "+", so one plus sign is removed first. The whole text
// must be digits and fit in 32 bits: "+00012" gives 12, while "12x", "" and "3000000000" give
// nothing.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  text = TrimBlanks(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, 10);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// The header of an "HTML Format" block as NAME=VALUE lines: the first ":" of
// each line stands for "=".
std::vector<std::string> HeaderLines(std::string_view header) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = header.size();
    std::string line(header.substr(start, end - start));
    // Only the first colon is replaced, so an address after "SourceURL:" keeps its own colons, and
    // "StartHTML:0097" becomes "StartHTML=0097".
    if (const std::size_t colon = line.find(':'); colon != std::string::npos) line[colon] = '=';
    lines.push_back(std::move(line));
    if (end < header.size() && header[end] == '\r' && end + 1 < header.size() &&
        header[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

// value within [low, high]; low is a position in a block, so it fits in 64 bits.
std::size_t Clamp(std::int64_t value, std::size_t low, std::size_t high) {
  // Compared as signed numbers first, because a negative value cast to size_t would become huge
  // and end up at high instead of low.
  if (value < static_cast<std::int64_t>(low)) return low;
  return std::min(static_cast<std::size_t>(value), high);
}

}  // namespace

std::string CleanText(std::string_view text) { return std::string(TrimBlanks(BeforeNul(text))); }

LineReader::LineReader(std::string_view text) : FRest(BeforeNul(text)) {}

bool LineReader::Next(std::string_view& line) {
  // Text ending in a break is used up here, so "a\n" gives one line, while "a\n\nb" gives "a", an
  // empty line and "b".
  if (FRest.empty()) return false;
  const std::size_t end = std::min(FRest.find_first_of("\r\n"), FRest.size());
  line = FRest.substr(0, end);
  std::size_t next = end + 1;
  if (end + 1 < FRest.size() && FRest[end] == '\r' && FRest[end + 1] == '\n') ++next;
  // On a last line without a break, next is one past the end: "ab" has end 2 and next 3, and
  // remove_prefix must not go beyond 2.
  FRest.remove_prefix(std::min(next, FRest.size()));
  return true;
}

std::vector<std::string> TextUrls(std::string_view text, bool knowsHttps) {
  std::vector<std::string> urls;
  TUrl url;
  url.SetKnowsHttps(knowsHttps);
  LineReader lines(text);
  for (std::string_view line; lines.Next(line);) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty()) continue;  // never a URL
    url.Parse(trimmed);
    // The trimmed source text is kept, not a form rebuilt by the parser.
    if (url.IsValid()) urls.emplace_back(trimmed);
  }
  return urls;
}

std::vector<std::string> HtmlFormatLinks(std::string_view block) {
  const std::size_t firstTag = block.find('<');
  if (firstTag == std::string_view::npos) return {};
  const std::vector<std::string> header = HeaderLines(block.substr(0, firstTag));

  std::int64_t offsets[4] = {};
  const char* const names[4] = {"StartHTML", "EndHTML", "StartFragment", "EndFragment"};
  for (int i = 0; i < 4; ++i) {
    const auto text = ValueOf(header, names[i]);
    const auto value = text ? ParseDecimal(*text) : std::nullopt;
    // One unusable offset rejects the block. Only -1 is refused among the negative values; others
    // pass and are clamped to the start below.
    if (!value || *value == -1) return {};
    offsets[i] = *value;
  }
  const auto [startHtml, endHtml, startFragment, endFragment] = offsets;

  // The document is the block's bytes from StartHTML up to EndHTML, and the
  // fragment's offsets count from the document's first byte, which is where
  // the scanner's positions start.
  const std::size_t documentStart = Clamp(startHtml, 0, block.size());
  // Using documentStart as the lower bound keeps the length passed to substr from going negative
  // when EndHTML lies before StartHTML.
  const std::size_t documentEnd = Clamp(endHtml, documentStart, block.size());
  const auto documentOffset = static_cast<std::int64_t>(documentStart);

  THtmlParser parser;
  parser.SetBaseUrl(ValueOf(header, "SourceURL").value_or(""));
  parser.SetHtml(std::string(block.substr(documentStart, documentEnd - documentStart)));
  // The window is set after the text, which resets it.
  parser.SetStartPos(Clamp(startFragment - documentOffset, 0, THtmlParser::NoEndPos));
  // With StartHTML 100, EndHTML 400, StartFragment 150 and EndFragment 300 in a block of 1000
  // bytes, the document is 300 bytes long and the window runs from 50 to 200. A fragment offset
  // before the document becomes 0.
  parser.SetEndPos(Clamp(endFragment - documentOffset, 0, THtmlParser::NoEndPos));

  std::vector<std::string> links;
  const int count = parser.LinkCount();
  links.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) links.push_back(parser.LinkUrl(i));
  return links;
}

std::optional<std::string> NetscapeImageText(std::string_view block) {
  constexpr std::size_t countOffset = 36;
  if (block.size() < countOffset + 4) return std::nullopt;
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended over the
    // higher bytes. The bytes 10 02 00 00 (hex) give 0x210, or 528.
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(block[countOffset + i]))
            << (8 * i);
  }
  const auto skip = static_cast<std::int32_t>(bits);
  // The count is measured from the block's start, not from the end of the count field. Zero or a
  // negative count skips nothing, and one past the end leaves an empty text, which is still
  // returned as a value.
  if (skip > 0) block.remove_prefix(std::min(static_cast<std::size_t>(skip), block.size()));
  return CleanText(block);
}

std::optional<std::string> FileContentsUrl(std::string_view contents, bool knowsHttps) {
  if (contents.empty()) return std::nullopt;
  std::optional<std::string_view> value;
  LineReader lines(contents);
  // The search stops at the first "URL" line, whatever section it is in; if that value is not
  // valid, later lines are not tried.
  for (std::string_view line; !value && lines.Next(line);) value = ValueOfLine(line, "URL");
  if (!value) return std::nullopt;
  TUrl url;
  url.SetKnowsHttps(knowsHttps);
  url.Parse(*value);
  if (!url.IsValid()) return std::nullopt;
  return std::string(*value);
}

bool IsShortcutName(std::string_view fileName) {
  return EqualsIgnoringCase(platform::ExtractFileExt(fileName), ".URL");
}

std::string ShortcutFileUrl(const std::string& fileName) {
  return platform::IniFile(fileName, ShortcutFileMax).ReadString("InternetShortcut", "URL", "");
}

std::vector<std::string> ShortcutUrls(const std::vector<std::string>& fileNames) {
  std::vector<std::string> urls;
  for (const std::string& name : fileNames) {
    // The name is tested first, so the disk is not asked about files with other extensions.
    if (!IsShortcutName(name) || !platform::FileExists(name)) continue;
    std::string url = ShortcutFileUrl(name);
    if (!url.empty()) urls.push_back(std::move(url));
  }
  return urls;
}

}  // namespace pictaro

/*
 * Turns the list of jobs a page added into lines of text and back, so that a crawl cut short can
 * be finished from disk. Writing puts a header first, then one line of five fields per job, then a
 * footer. Reading accepts a text only when all of it parses, and otherwise gives nothing, so a
 * caller never gets part of a list.
 */
#include "crawl/Journal.h"

#include <charconv>
#include <cstdio>

#include "jobs/JobId.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace pictaro {

namespace {

// ReadJournal compares this line exactly. After a change here, journals already on disk are
// refused, and SettleJournal deletes a refused journal without recording its jobs.
constexpr std::string_view Header = "Pictaro crawl journal 1";
constexpr std::string_view Footer = "end";
// A page adds at most a few hundred jobs; anything larger is not a journal.
constexpr std::uint64_t MaxJournalSize = std::uint64_t{16} << 20;

// Fields are separated by blanks, so blanks, control bytes and "%" in a field
// are written as "%HH".
std::string EscapeField(std::string_view field) {
  std::string escaped;
  for (const char c : field) {
    // Unsigned, so that bytes from 128 up, as in UTF-8 text, pass unchanged and do not compare as
    // negative numbers below 32.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 32 || byte == 127 || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      escaped += hex;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> UnescapeField(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      text += field[i];
      continue;
    }
    // Both digits must lie inside the field: "%4" at the end has i + 2 equal to the size and is
    // refused.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexDigitValue(field[i + 1]);
    const int low = HexDigitValue(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return text;
}

// The next line of text, without its line feed; none when no line feed ends it.
std::optional<std::string_view> NextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return line;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  // Runs one step past the end to close the last field. An empty LocalFile leaves a blank at the
  // line's end, which still yields a fifth, empty field.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

std::optional<TJournalEntry> ReadEntry(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != 5 || !TJobId::IsValid(fields[0])) return std::nullopt;
  TJournalEntry entry;
  entry.JobId = fields[0];
  const auto [end, error] =
      std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), entry.Level);
  // from_chars stops at the first character that is no digit, so the end is checked too: "3x"
  // would otherwise pass as 3.
  if (error != std::errc() || end != fields[1].data() + fields[1].size()) return std::nullopt;
  if (fields[2] != "picture" && fields[2] != "page") return std::nullopt;
  entry.IsImage = fields[2] == "picture";
  auto url = UnescapeField(fields[3]);
  auto localFile = UnescapeField(fields[4]);
  if (!url || !localFile) return std::nullopt;
  entry.Url = std::move(*url);
  entry.LocalFile = std::move(*localFile);
  return entry;
}

}  // namespace

std::string WriteJournal(const std::vector<TJournalEntry>& entries) {
  std::string text(Header);
  text += '\n';
  for (const TJournalEntry& entry : entries) {
    // JobId is written unescaped, so it must hold no blank or line feed.
    text += entry.JobId + ' ' + std::to_string(entry.Level) + ' ' +
            (entry.IsImage ? "picture" : "page") + ' ' + EscapeField(entry.Url) + ' ' +
            EscapeField(entry.LocalFile) + '\n';
  }
  text += Footer;
  text += '\n';
  return text;
}

std::optional<std::vector<TJournalEntry>> ReadJournal(std::string_view bytes) {
  if (NextLine(bytes) != Header) return std::nullopt;
  std::vector<TJournalEntry> entries;
  while (const auto line = NextLine(bytes)) {
    if (*line == Footer) {
      if (!bytes.empty()) return std::nullopt;
      return entries;
    }
    auto entry = ReadEntry(*line);
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  // The lines ran out before the footer, as in a text cut short.
  return std::nullopt;
}

void SaveJournal(const std::vector<TJournalEntry>& entries, const std::string& fileName) {
  if (!platform::WriteFileAtomic(fileName, WriteJournal(entries))) {
    throw Exception(Format("Cannot create file %s", fileName.c_str()));
  }
}

std::optional<std::vector<TJournalEntry>> LoadJournal(const std::string& fileName) {
  std::string bytes;
  if (!platform::ReadWholeFile(fileName, bytes, MaxJournalSize)) return std::nullopt;
  return ReadJournal(bytes);
}

}  // namespace pictaro

/*
 * Keeps an initialisation file as a list of classified lines, so that an update touches one line
 * and the others survive with their text unchanged. Parse splits the bytes and labels each line,
 * Find and Set search those labels through FindSection and SectionEnd, and Format joins the lines
 * again. Blanks are trimmed when names and values are compared or returned, not when lines are
 * stored.
 */
#include "platform/ProfileText.h"

#include "platform/Text.h"

namespace pictaro::platform {

namespace {

std::string_view TrimSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsSectionHeader(std::string_view line) { return TrimSpacesAndTabs(line).starts_with('['); }

// The name between '[' and ']' (or the end of the line when ']' is missing).
std::string_view SectionName(std::string_view line) {
  // Call this only for a line that IsSectionHeader accepts: on an empty view substr(1) throws.
  std::string_view text = TrimSpacesAndTabs(line).substr(1);
  return TrimSpacesAndTabs(text.substr(0, text.find(']')));
}

std::string_view EntryKey(std::string_view line) {
  return TrimSpacesAndTabs(line.substr(0, line.find('=')));
}

// Splits at the first '=', so "url=a?b=c" gives the value "a?b=c".
std::string_view EntryValue(std::string_view line) {
  return TrimSpacesAndTabs(line.substr(line.find('=') + 1));
}

}  // namespace

ProfileText ProfileText::Parse(std::string_view bytes) {
  ProfileText text;
  // A final LF adds no empty line: "a\nb\n" and "a\nb" both give two lines.
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    Kind kind = Kind::Other;
    // Tested before '=', so "[a=b]" is a section and not an entry.
    if (IsSectionHeader(line)) {
      kind = Kind::Section;
    } else if (line.find('=') != std::string_view::npos) {
      kind = Kind::Entry;
    }
    text.FLines.push_back({std::string(line), kind});
  }
  return text;
}

std::optional<size_t> ProfileText::FindSection(std::string_view section) const {
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (FLines[i].LineKind == Kind::Section &&
        EqualsIgnoringCase(SectionName(FLines[i].Text), section)) {
      return i;
    }
  }
  return std::nullopt;
}

size_t ProfileText::SectionEnd(size_t header) const {
  size_t end = header + 1;
  while (end < FLines.size() && FLines[end].LineKind != Kind::Section) ++end;
  return end;
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const size_t end = SectionEnd(*header);
  for (size_t i = *header + 1; i < end; ++i) {
    if (FLines[i].LineKind == Kind::Entry && EqualsIgnoringCase(EntryKey(FLines[i].Text), key)) {
      return std::string(EntryValue(FLines[i].Text));
    }
  }
  return std::nullopt;
}

void ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
  Line entry{std::string(key) + "=" + std::string(value), Kind::Entry};
  const auto header = FindSection(section);
  if (!header) {
    FLines.push_back({"[" + std::string(section) + "]", Kind::Section});
    FLines.push_back(std::move(entry));
    return;
  }
  size_t end = SectionEnd(*header);
  for (size_t i = *header + 1; i < end; ++i) {
    if (FLines[i].LineKind == Kind::Entry && EqualsIgnoringCase(EntryKey(FLines[i].Text), key)) {
      // The line is replaced whole, so it takes the caller's spelling of the key and loses any
      // blanks around '='.
      FLines[i] = std::move(entry);
      return;
    }
  }
  // After the section's last line that is not blank, so the blank lines that
  // separate it from the next section stay between them.
  while (end > *header + 1 && TrimSpacesAndTabs(FLines[end - 1].Text).empty()) --end;
  // With the header at 0, "a=1" at 1, a blank line at 2 and the next header at 3, end drops from 3
  // to 2 and the entry goes in before the blank line.
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(end), std::move(entry));
}

std::string ProfileText::Format() const {
  size_t size = 0;
  for (const Line& line : FLines) size += line.Text.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const Line& line : FLines) {
    bytes += line.Text;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace pictaro::platform

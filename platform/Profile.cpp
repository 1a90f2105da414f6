/*
 * Works on the file as a whole: a read loads and parses it to find one key, and a write loads it,
 * sets one key and replaces the file atomically. Reads fall back to the caller's default when the
 * file or key is missing, whereas writes throw. Integers travel as strings through the same two
 * paths.
 */
#include "platform/Profile.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/ProfileText.h"

namespace pictaro::platform {

namespace {

std::optional<ProfileText> ReadProfile(const std::string& fileName, std::uint64_t maxBytes) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes, maxBytes)) return std::nullopt;
  return ProfileText::Parse(bytes);
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A section or key that would not read back as itself cannot be written.
bool IsWritableName(std::string_view section, std::string_view key) {
  // Leading blanks do not hide a '[', so " [a" is refused, and so is an empty or blank key.
  const auto keyStart = key.find_first_not_of(" \t");
  return !HasLineBreakOrNul(section) && section.find(']') == std::string_view::npos &&
         !HasLineBreakOrNul(key) && key.find('=') == std::string_view::npos &&
         keyStart != std::string_view::npos && key[keyStart] != '[';
}

// A value is one line: line breaks (and NULs) in it are dropped, so no value
// can add keys of its own to the file.
std::string SingleLine(std::string_view value) {
  std::string line;
  line.reserve(value.size());
  for (char c : value) {
    if (c != '\r' && c != '\n' && c != '\0') line += c;
  }
  return line;
}

// from_chars stops at the first character it cannot use, so the end is checked too: "12px" fails
// instead of giving 12.
template <typename T>
bool ParseWhole(std::string_view text, T& value, int base) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, base);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

bool ReadsBackWhole(std::string_view value) {
  return value.size() <= ProfileValueMax && !HasLineBreakOrNul(value);
}

std::optional<int> ParseProfileInteger(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::uint32_t bits = 0;
    if (!ParseWhole(text.substr(2), bits, 16)) return std::nullopt;
    // Hex digits are read as 32 unsigned bits and then reinterpreted, so 0xFFFFFFFF gives -1; a
    // longer value that does not fit gives none.
    return static_cast<int>(bits);
  }
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // from_chars takes a '-' but no '+', so once the plus is removed "+-5" would pass as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  int value = 0;
  if (!ParseWhole(text, value, 10)) return std::nullopt;
  return value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  std::string value(def);
  if (const auto text = ReadProfile(FFileName, FMaxFileBytes)) {
    if (auto found = text->Find(section, key)) value = std::move(*found);
  }
  // The limit applies to the default as well as to a value found.
  if (value.size() > ProfileValueMax) value.resize(ProfileValueMax);
  return value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  // A missing key reads as "", which does not parse, so it ends in def just as malformed text
  // does.
  return ParseProfileInteger(ReadString(section, key, "")).value_or(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) const {
  const auto fail = [this] { throw Exception(Format("Unable to write to %s", FFileName.c_str())); };
  if (!IsWritableName(section, key)) fail();
  std::string bytes;
  // A missing file counts as an empty one and gets created below. Any other read error must stop
  // here, because going on would replace the existing contents with this single key.
  if (!ReadWholeFile(FFileName, bytes, FMaxFileBytes) && errno != ENOENT) fail();
  ProfileText text = ProfileText::Parse(bytes);
  text.Set(section, key, SingleLine(value));
  if (!WriteFileAtomic(FFileName, text.Format())) fail();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) const {
  WriteString(section, key, std::to_string(value));
}

}  // namespace pictaro::platform

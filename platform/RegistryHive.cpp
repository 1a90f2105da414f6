/*
 * Converts a registry hive between its text form and an ordered list of keys with typed values.
 * Parse reads line by line, with each value going to the key of the last header, and Format writes
 * the list back, escaping names and strings so that they cannot be taken for syntax. Lookups are
 * linear and ignore case, on paths stripped of outer backslashes. Comments and unreadable lines
 * are not kept, so a Parse followed by Format drops them.
 */
#include "platform/RegistryHive.h"

#include <charconv>
#include <optional>

#include "platform/Text.h"

namespace pictaro::platform {

namespace {

constexpr std::string_view DefaultValueName = "@";
constexpr std::string_view StringPrefix = "string:";
constexpr std::string_view DwordPrefix = "dword:";

// LF counts among the escaped control bytes, which keeps an entry on one line, and '@' is escaped
// so that a value really named "@" is written "%40" and stays apart from the default value.
bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == '@' ||
         c == ';';
}

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte)) {
      out += '%';
      out += HexDigits[byte >> 4];
      out += HexDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" has i + 2 equal to the size and is refused, "%41" passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string FormatName(std::string_view name) {
  return name.empty() ? std::string(DefaultValueName) : Escape(name);
}

std::optional<RegistryHive::Value> ParseValue(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view name = line.substr(0, equals);
  std::string_view data = line.substr(equals + 1);
  RegistryHive::Value value;
  if (name != DefaultValueName) {
    auto unescaped = Unescape(name);
    if (!unescaped || unescaped->empty()) return std::nullopt;
    value.Name = std::move(*unescaped);
  }
  if (data.starts_with(StringPrefix)) {
    auto text = Unescape(data.substr(StringPrefix.size()));
    if (!text) return std::nullopt;
    value.ValueType = RegistryHive::Type::String;
    value.Text = std::move(*text);
    return value;
  }
  if (data.starts_with(DwordPrefix)) {
    data.remove_prefix(DwordPrefix.size());
    const char* end = data.data() + data.size();
    const auto result = std::from_chars(data.data(), end, value.Dword, 16);
    // from_chars also accepts fewer digits and stops at the first other character, so the size and
    // the end pointer are checked too.
    if (data.size() != 8 || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    value.ValueType = RegistryHive::Type::Dword;
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::string_view NormalizeKeyPath(std::string_view path) {
  const size_t first = path.find_first_not_of('\\');
  if (first == std::string_view::npos) return {};
  return path.substr(first, path.find_last_not_of('\\') - first + 1);
}

const RegistryHive::Value* RegistryHive::Key::FindValue(std::string_view name) const {
  for (const Value& value : Values) {
    if (EqualsIgnoringCase(value.Name, name)) return &value;
  }
  return nullptr;
}

void RegistryHive::Key::SetValue(Value value) {
  for (Value& existing : Values) {
    if (EqualsIgnoringCase(existing.Name, value.Name)) {
      existing = std::move(value);
      return;
    }
  }
  Values.push_back(std::move(value));
}

const RegistryHive::Key* RegistryHive::FindKey(std::string_view path) const {
  path = NormalizeKeyPath(path);
  for (const Key& key : FKeys) {
    if (EqualsIgnoringCase(key.Path, path)) return &key;
  }
  return nullptr;
}

bool RegistryHive::KeyExists(std::string_view path) const {
  path = NormalizeKeyPath(path);
  // The empty path is the hive itself, which exists even with no keys.
  if (path.empty()) return true;
  for (const Key& key : FKeys) {
    const std::string_view stored = key.Path;
    // The match must end at a path boundary: with "Software\Zelmor" stored, "Software\Zel" is
    // followed by 'm' and is no parent, while "Software" is followed by a backslash and is one.
    if (EqualsIgnoringCase(stored.substr(0, path.size()), path) &&
        (stored.size() == path.size() || stored[path.size()] == '\\')) {
      return true;
    }
  }
  return false;
}

// Parents get no entry of their own; KeyExists infers them from longer paths. The reference holds
// until the next key is added, which may move the vector's elements.
RegistryHive::Key& RegistryHive::CreateKey(std::string_view path) {
  path = NormalizeKeyPath(path);
  for (Key& key : FKeys) {
    if (EqualsIgnoringCase(key.Path, path)) return key;
  }
  FKeys.push_back({std::string(path), {}});
  return FKeys.back();
}

RegistryHive RegistryHive::Parse(std::string_view bytes) {
  RegistryHive hive;
  Key* current = nullptr;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with(';')) continue;
    if (line.starts_with('[')) {
      // A header that cannot be read leaves its values without a key.
      current = nullptr;
      if (!line.ends_with(']')) continue;
      const auto path = Unescape(line.substr(1, line.size() - 2));
      // A repeated header returns to the key already made. Only this line adds keys, so current
      // stays valid for the values up to the next header.
      if (path) current = &hive.CreateKey(*path);
      continue;
    }
    if (!current) continue;
    auto value = ParseValue(line);
    // The first of duplicate names wins here, unlike SetValue, where the last does.
    if (value && !current->FindValue(value->Name)) current->Values.push_back(std::move(*value));
  }
  return hive;
}

std::string RegistryHive::Format() const {
  std::string out = "; Pictaro registry hive\n";
  for (const Key& key : FKeys) {
    out += "[" + Escape(key.Path) + "]\n";
    for (const Value& value : key.Values) {
      out += FormatName(value.Name) + "=";
      if (value.ValueType == Type::String) {
        out += StringPrefix;
        out += Escape(value.Text);
      } else {
        out += DwordPrefix;
        // Writes the highest digit first and always eight of them, the length ParseValue requires.
        for (int shift = 28; shift >= 0; shift -= 4) out += HexDigits[(value.Dword >> shift) & 0xF];
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace pictaro::platform

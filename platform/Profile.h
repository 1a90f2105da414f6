// Initialisation files (profile strings) with the semantics a peer program
// expects: sections and keys match ignoring ASCII case, a write changes a value
// in place (order kept) or appends the key to its section, or the section to the
// end of the file; lines are "key=value" written with CR LF; blanks around keys
// and values are ignored on reading; a read returns at most 1023 characters.
// Every write is one atomic rewrite of the whole file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pictaro::platform {

inline constexpr size_t ProfileValueMax = 1023;
// A larger file is not read: reads give their defaults and writes fail, so it is
// never replaced by a rewrite that lost its contents.
inline constexpr std::uint64_t ProfileFileMax = std::uint64_t{64} << 20;

// Whether a read gives the value back whole: at most ProfileValueMax bytes, on
// one line, without a NUL byte. A writer whose reader must see the whole value
// (a job's address) refuses any other.
bool ReadsBackWhole(std::string_view value);

// An integer value as the profile-string routines read it: decimal with an
// optional sign, or after "0x"/"0X" up to 32 bits of hexadecimal (FFFFFFFF is
// -1); nothing for any other text. Peers reading the same files use it too.
std::optional<int> ParseProfileInteger(std::string_view text);

class IniFile {
 public:
  // maxFileBytes: the largest file read (a smaller cap suits files that come
  // from outside and are only read).
  explicit IniFile(std::string fileName, std::uint64_t maxFileBytes = ProfileFileMax)
      : FFileName(std::move(fileName)), FMaxFileBytes(maxFileBytes) {}

  const std::string& FileName() const { return FFileName; }

  // The value, or def when the file, section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // A decimal integer, or hexadecimal after "0x"/"0X"; def for anything else.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;

  // Fail with "Unable to write to %s" naming the file.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
  void WriteInteger(std::string_view section, std::string_view key, int value) const;

 private:
  std::string FFileName;
  std::uint64_t FMaxFileBytes;
};

}  // namespace pictaro::platform

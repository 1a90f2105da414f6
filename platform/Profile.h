// Initialisation files (profile strings) with the semantics a peer program
// expects: sections and keys match ignoring ASCII case, a write changes a value
// in place (order kept) or appends the key to its section, or the section to the
// end of the file; lines are "key=value" written with CR LF; blanks around keys
// and values are ignored on reading; a read returns at most 1023 characters.
// Every write is one atomic rewrite of the whole file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pictaro::platform {

inline constexpr size_t ProfileValueMax = 1023;
// A larger file is not read: reads give their defaults and writes fail, so it is
// never replaced by a rewrite that lost its contents.
inline constexpr std::uint64_t ProfileFileMax = std::uint64_t{64} << 20;

class IniFile {
 public:
  // maxFileBytes: the largest file read (a smaller cap suits files that come
  // from outside and are only read).
  explicit IniFile(std::string fileName, std::uint64_t maxFileBytes = ProfileFileMax)
      : fileName_(std::move(fileName)), maxFileBytes_(maxFileBytes) {}

  const std::string& FileName() const { return fileName_; }

  // The value, or def when the file, section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // A decimal integer, or hexadecimal after "0x"/"0X"; def for anything else.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;

  // Fail with "Unable to write to %s" naming the file.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
  void WriteInteger(std::string_view section, std::string_view key, int value) const;

 private:
  std::string fileName_;
  std::uint64_t maxFileBytes_;
};

}  // namespace pictaro::platform

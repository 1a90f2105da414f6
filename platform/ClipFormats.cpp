/*
 * Hands out numbers for clipboard format names and finds the names again by number. The two public
 * functions check their arguments and use one FormatTable, whose mutex guards both of its
 * containers. Entries are never removed, so a number stays valid for the life of the process.
 */
#include "platform/ClipFormats.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Text.h"

namespace pictaro::platform {

namespace {

// 0x10000 - 0xC000 = 0x4000, or 16384 names; the last number is 0xFFFF, which still fits a
// ClipFormat.
constexpr std::size_t RegisteredFormatMax = 0x10000 - FirstRegisteredFormat;

class FormatTable {
 public:
  unsigned Register(std::string_view name) {
    std::string key(name);
    UpperAsciiInPlace(key);
    std::lock_guard lock(FMutex);
    if (const auto found = FNumbers.find(key); found != FNumbers.end()) return found->second;
    if (FNames.size() >= RegisteredFormatMax) return 0;
    // Taken from the size before the name is appended, so the number minus FirstRegisteredFormat
    // is the name's index.
    const unsigned number = FirstRegisteredFormat + static_cast<unsigned>(FNames.size());
    FNames.emplace_back(name);
    FNumbers.emplace(std::move(key), number);
    return number;
  }

  // The name registered under format (as first registered), empty when there is none.
  std::string Name(unsigned format) {
    std::lock_guard lock(FMutex);
    // The first test must come first: below FirstRegisteredFormat the unsigned subtraction would
    // wrap around.
    if (format < FirstRegisteredFormat || format - FirstRegisteredFormat >= FNames.size())
      return {};
    // Returned as a copy made under the lock, since a later registration may move the strings.
    return FNames[format - FirstRegisteredFormat];
  }

 private:
  std::mutex FMutex;
  std::vector<std::string> FNames;                     // index i: format FirstRegisteredFormat + i
  std::unordered_map<std::string, unsigned> FNumbers;  // upper-cased name to number
};

FormatTable& Formats() {
  static FormatTable table;
  return table;
}

}  // namespace

unsigned RegisterClipboardFormatA(std::string_view name) {
  if (name.empty() || name.size() > ClipFormatNameMax ||
      name.find('\0') != std::string_view::npos) {
    return 0;
  }
  return Formats().Register(name);
}

int GetClipboardFormatNameA(unsigned format, char* buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) return 0;
  const std::string name = Formats().Name(format);
  // A name of 10 bytes with maxCount 5 is cut to 4 bytes and a NUL, and 4 is returned.
  const std::size_t length = std::min(name.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace pictaro::platform

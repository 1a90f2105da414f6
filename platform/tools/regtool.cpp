// Shows and sets values of the emulated registry:
//   regtool get HIVE KEY NAME
//   regtool set-string HIVE KEY NAME VALUE
//   regtool set-dword HIVE KEY NAME VALUE     (decimal, or hexadecimal after 0x)
//   regtool dump [HIVE]
// HIVE is HKCU / HKEY_CURRENT_USER or HKLM / HKEY_LOCAL_MACHINE; NAME "" is the
// key's default value. Exit status: 0 done, 1 value missing or of another type,
// 2 wrong usage, 3 the value could not be written.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"

namespace {

using pictaro::platform::Hive;

constexpr int ExitMissing = 1;
constexpr int ExitUsage = 2;
constexpr int ExitWriteFailed = 3;

// Matches exactly, upper case included; "hkcu" gives none.
std::optional<Hive> ParseHive(std::string_view name) {
  if (name == "HKCU" || name == "HKEY_CURRENT_USER") return Hive::CurrentUser;
  if (name == "HKLM" || name == "HKEY_LOCAL_MACHINE") return Hive::LocalMachine;
  return std::nullopt;
}

// The prefix is removed by hand because from_chars does not accept it. "0x10" gives 16 and "010"
// gives 10, as a leading zero does not mean octal. "12ab" stops before the end, "0x" leaves
// nothing to read and 4294967296 does not fit 32 bits, so these give none, as does a minus sign.
std::optional<std::uint32_t> ParseDword(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, base);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// Prints to stderr, which keeps stdout for values, and returns the status so that callers can
// return the call itself.
int Usage() {
  std::fputs(
      "usage: regtool get HIVE KEY NAME\n"
      "       regtool set-string HIVE KEY NAME VALUE\n"
      "       regtool set-dword HIVE KEY NAME VALUE\n"
      "       regtool dump [HIVE]\n"
      "HIVE: HKCU, HKEY_CURRENT_USER, HKLM, HKEY_LOCAL_MACHINE\n",
      stderr);
  return ExitUsage;
}

// Tries the value as a string, then as a dword, so the caller need not know its type. A dword of
// 255 prints as 0x000000FF, a form set-dword accepts.
int Get(Hive hive, const char* key, const char* name) {
  const auto text = pictaro::platform::RegReadString(hive, key, name);
  if (text.Status == pictaro::platform::RegStatus::Ok) {
    std::printf("%s\n", text.Value.c_str());
    return 0;
  }
  const auto dword = pictaro::platform::RegReadDword(hive, key, name);
  if (dword.Status == pictaro::platform::RegStatus::Ok) {
    std::printf("0x%08X\n", dword.Value);
    return 0;
  }
  std::fprintf(stderr, "regtool: no value '%s' in key %s\n", name, key);
  return ExitMissing;
}

void DumpHive(Hive hive, const char* title) {
  std::string bytes;
  if (!pictaro::platform::ReadWholeFile(pictaro::platform::RegistryHivePath(hive), bytes,
                                        pictaro::platform::RegistryHiveMax)) {
    // A hive that cannot be read is dumped as an empty one; this alone does not change the exit
    // status.
    bytes.clear();
  }
  const auto model = pictaro::platform::RegistryHive::Parse(bytes);
  for (const auto& key : model.Keys()) {
    std::printf("%s\\%s\n", title, key.Path.c_str());
    for (const auto& value : key.Values) {
      // An empty name is the key's default value, the one get reaches with NAME "".
      const char* name = value.Name.empty() ? "(default)" : value.Name.c_str();
      if (value.ValueType == pictaro::platform::RegistryHive::Type::Dword) {
        std::printf("  %s = dword 0x%08X (%u)\n", name, value.Dword, value.Dword);
      } else {
        std::printf("  %s = string \"%s\"\n", name, value.Text.c_str());
      }
    }
  }
}

int Run(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  if (command == "dump") {
    if (argc > 3) return Usage();
    // An empty hive means both hives when none was given, but wrong usage when the argument was
    // not recognised; the next line separates the two.
    const auto hive = argc == 3 ? ParseHive(argv[2]) : std::nullopt;
    if (argc == 3 && !hive) return Usage();
    if (!hive || *hive == Hive::CurrentUser) DumpHive(Hive::CurrentUser, "HKEY_CURRENT_USER");
    if (!hive || *hive == Hive::LocalMachine) DumpHive(Hive::LocalMachine, "HKEY_LOCAL_MACHINE");
    return 0;
  }
  const auto hive = argc >= 3 ? ParseHive(argv[2]) : std::nullopt;
  if (!hive) return Usage();
  // argc includes the program's name, so get with its three arguments makes 5. An empty NAME must
  // still be passed as "" to keep the count.
  if (command == "get" && argc == 5) return Get(*hive, argv[3], argv[4]);
  if (command == "set-string" && argc == 6) {
    pictaro::platform::RegWriteString(*hive, argv[3], argv[4], argv[5]);
    // Reached only when the write threw nothing; a pictaro::Exception goes up to main instead.
    return 0;
  }
  if (command == "set-dword" && argc == 6) {
    const auto value = ParseDword(argv[5]);
    if (!value) return Usage();
    pictaro::platform::RegWriteDword(*hive, argv[3], argv[4], *value);
    return 0;
  }
  return Usage();
}

}  // namespace

// The handler encloses all commands, so a pictaro::Exception during get or dump also ends with
// ExitWriteFailed.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const pictaro::Exception& e) {
    std::fprintf(stderr, "regtool: %s\n", e.what());
    return ExitWriteFailed;
  }
}

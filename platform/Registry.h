// An emulated registry: two hives, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each
// a text file in the layer's own folder under $XDG_CONFIG_HOME (default
// ~/.config). Key paths and value names match ignoring ASCII case; the empty
// value name is the key's default value. Every change is a read-modify-write of
// the hive under an exclusive lock, written atomically, so two processes never
// lose each other's update. A lock that another process keeps longer than
// RegistryLockWait fails the change with its usual message instead of
// freezing the caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace pictaro::platform {

enum class Hive { CurrentUser, LocalMachine };

enum class RegStatus { Ok, Missing, WrongType };

struct RegString {
  RegStatus Status = RegStatus::Missing;
  std::string Value;
};

struct RegDword {
  RegStatus Status = RegStatus::Missing;
  std::uint32_t Value = 0;
};

// The folder that holds the hive files, and the file of one hive.
std::string RegistryDir();
std::string RegistryHivePath(Hive hive);
// The size above which a hive file is not read (it reads as empty, and changes fail).
inline constexpr std::uint64_t RegistryHiveMax = std::uint64_t{64} << 20;

// The longest a change waits for the lock of a hive that another process holds.
inline constexpr std::chrono::seconds RegistryLockWait{5};

bool RegKeyExists(Hive hive, std::string_view key);
// Creates the key (and its parents) when missing; fails with "Failed to create
// key %s".
void RegCreateKey(Hive hive, std::string_view key);

RegString RegReadString(Hive hive, std::string_view key, std::string_view name);
RegDword RegReadDword(Hive hive, std::string_view key, std::string_view name);
// The same from the hive's file as it is now, kept open in held:
// NameLeadsTo(RegistryHivePath(hive), held.Get()) then tells, without reading
// it again, whether the hive is still that version (changed by nobody since).
RegDword RegReadDwordHeld(Hive hive, std::string_view key, std::string_view name, FdGuard& held);

// Create the key when missing. Fail with "Failed to set data for '%s'" naming
// the value.
void RegWriteString(Hive hive, std::string_view key, std::string_view name, std::string_view value);
void RegWriteDword(Hive hive, std::string_view key, std::string_view name, std::uint32_t value);

// Reads a double word, lets update compute the new value and writes it back,
// all under the hive's lock; returns the value written. Unlike the other
// changes, this one is on disk before it returns (counters must never go back).
std::uint32_t RegUpdateDword(Hive hive, std::string_view key, std::string_view name,
                             const std::function<std::uint32_t(const RegDword&)>& update);

}  // namespace pictaro::platform

#include "platform/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/PrivateFolder.h"
#include "platform/RegistryHive.h"

namespace pictaro::platform {

namespace {

std::string HiveBaseName(Hive hive) {
  return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string LockPath(Hive hive) { return RegistryDir() + "/" + HiveBaseName(hive) + ".lock"; }

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/";
}

// A hive as stored; a missing, unreadable or oversized file reads as empty.
RegistryHive LoadHive(Hive hive) {
  std::string bytes;
  if (!ReadWholeFile(RegistryHivePath(hive), bytes, RegistryHiveMax)) return {};
  return RegistryHive::Parse(bytes);
}

// Holds the hive's exclusive lock while it lives. Another process may hold it
// for as long as it likes: the lock is waited for RegistryLockWait at most.
class HiveLock {
 public:
  explicit HiveLock(Hive hive) {
    if (!MakePrivateFolder(RegistryDir())) return;
    fd_ = open(LockPath(hive).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + RegistryLockWait;
    auto pause = std::chrono::milliseconds(1);
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) ||
          std::chrono::steady_clock::now() >= deadline) {
        close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }
  ~HiveLock() {
    if (fd_ >= 0) close(fd_);
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Reads the hive, lets change modify it and writes it back, all under the
// hive's lock; a durable change is on disk before this returns. False when the
// hive could not be read or written; a hive that exists but cannot be read is
// never replaced.
enum class Durability { Atomic, Synced };

template <typename Change>
bool ChangeHive(Hive hive, Durability durability, Change&& change) {
  HiveLock lock(hive);
  if (!lock.Locked()) return false;
  std::string bytes;
  if (!ReadWholeFile(RegistryHivePath(hive), bytes, RegistryHiveMax) && errno != ENOENT)
    return false;
  RegistryHive model = RegistryHive::Parse(bytes);
  change(model);
  return WriteFileAtomic(RegistryHivePath(hive), model.Format(), durability == Durability::Synced);
}

void FailToSet(std::string_view name) {
  throw Exception(Format("Failed to set data for '%s'", std::string(name).c_str()));
}

}  // namespace

std::string RegistryDir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base = config && config[0] == '/' ? config : HomeDir() + "/.config";
  return ExcludeTrailingDelimiter(base) + "/pictaro-registry";
}

std::string RegistryHivePath(Hive hive) {
  return RegistryDir() + "/" + HiveBaseName(hive) + ".hive";
}

bool RegKeyExists(Hive hive, std::string_view key) { return LoadHive(hive).KeyExists(key); }

void RegCreateKey(Hive hive, std::string_view key) {
  if (!ChangeHive(hive, Durability::Atomic, [key](RegistryHive& model) { model.CreateKey(key); })) {
    throw Exception(Format("Failed to create key %s", std::string(key).c_str()));
  }
}

RegString RegReadString(Hive hive, std::string_view key, std::string_view name) {
  const RegistryHive model = LoadHive(hive);
  const RegistryHive::Key* found = model.FindKey(key);
  const RegistryHive::Value* value = found ? found->FindValue(name) : nullptr;
  if (!value) return {};
  if (value->ValueType != RegistryHive::Type::String) return {RegStatus::WrongType, {}};
  return {RegStatus::Ok, value->Text};
}

RegDword RegReadDword(Hive hive, std::string_view key, std::string_view name) {
  const RegistryHive model = LoadHive(hive);
  const RegistryHive::Key* found = model.FindKey(key);
  const RegistryHive::Value* value = found ? found->FindValue(name) : nullptr;
  if (!value) return {};
  if (value->ValueType != RegistryHive::Type::Dword) return {RegStatus::WrongType, 0};
  return {RegStatus::Ok, value->Dword};
}

void RegWriteString(Hive hive, std::string_view key, std::string_view name,
                    std::string_view value) {
  RegistryHive::Value entry{std::string(name), RegistryHive::Type::String, std::string(value), 0};
  if (!ChangeHive(hive, Durability::Atomic,
                  [&](RegistryHive& model) { model.CreateKey(key).SetValue(entry); })) {
    FailToSet(name);
  }
}

void RegWriteDword(Hive hive, std::string_view key, std::string_view name, std::uint32_t value) {
  RegistryHive::Value entry{std::string(name), RegistryHive::Type::Dword, {}, value};
  if (!ChangeHive(hive, Durability::Atomic,
                  [&](RegistryHive& model) { model.CreateKey(key).SetValue(entry); })) {
    FailToSet(name);
  }
}

std::uint32_t RegUpdateDword(Hive hive, std::string_view key, std::string_view name,
                             const std::function<std::uint32_t(const RegDword&)>& update) {
  std::uint32_t written = 0;
  // A counter must never go back, not even after a power cut.
  const bool ok = ChangeHive(hive, Durability::Synced, [&](RegistryHive& model) {
    RegistryHive::Key& stored = model.CreateKey(key);
    RegDword current;
    if (const RegistryHive::Value* value = stored.FindValue(name)) {
      current = value->ValueType == RegistryHive::Type::Dword
                    ? RegDword{RegStatus::Ok, value->Dword}
                    : RegDword{RegStatus::WrongType, 0};
    }
    written = update(current);
    stored.SetValue({std::string(name), RegistryHive::Type::Dword, {}, written});
  });
  if (!ok) FailToSet(name);
  return written;
}

}  // namespace pictaro::platform

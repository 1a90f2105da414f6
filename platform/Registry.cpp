#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/PrivateFolder.h"
#include "platform/RegistryHive.h"
#include "platform/UserFolders.h"

namespace pictaro::platform {

namespace {

std::string HiveBaseName(Hive hive) {
  return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string LockPath(Hive hive) { return RegistryDir() + "/" + HiveBaseName(hive) + ".lock"; }

// A hive as stored; a missing, unreadable or oversized file reads as empty.
RegDword DwordOf(const RegistryHive::Value* value) {
  if (!value) return {};
  if (value->ValueType != RegistryHive::Type::Dword) return {RegStatus::WrongType, 0};
  return {RegStatus::Ok, value->Dword};
}

RegDword DwordIn(const RegistryHive& model, std::string_view key, std::string_view name) {
  const RegistryHive::Key* found = model.FindKey(key);
  return DwordOf(found ? found->FindValue(name) : nullptr);
}

RegistryHive LoadHive(Hive hive) {
  std::string bytes;
  if (!ReadWholeFile(RegistryHivePath(hive), bytes, RegistryHiveMax)) return {};
  return RegistryHive::Parse(bytes);
}

// Takes the exclusive lock of an open lock file, waiting RegistryLockWait at
// most for another process to let it go. The wait blocks in the kernel, where
// it takes its turn as soon as the lock is free (polling would keep missing it
// while a busy process takes it again and again); it runs in a thread of its
// own so that it can be given up, and that thread lets the lock go at once if
// it gets it after all. Returns the descriptor, locked, or -1 (it is closed).
int LockWithin(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  if (errno != EWOULDBLOCK) {
    close(fd);
    return -1;
  }
  struct Wait {
    std::mutex Mutex;
    std::condition_variable Ended;
    enum { Waiting, Locked, Failed } Outcome = Waiting;
    bool GivenUp = false;
  };
  const auto wait = std::make_shared<Wait>();
  std::thread([wait, fd] {
    int result;
    do {
      result = flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    const std::lock_guard guard(wait->Mutex);
    if (result != 0 || wait->GivenUp) {
      close(fd);
      wait->Outcome = Wait::Failed;
    } else {
      wait->Outcome = Wait::Locked;
    }
    wait->Ended.notify_one();
  }).detach();
  std::unique_lock guard(wait->Mutex);
  wait->Ended.wait_for(guard, RegistryLockWait, [&] { return wait->Outcome != Wait::Waiting; });
  if (wait->Outcome == Wait::Locked) return fd;
  wait->GivenUp = true;  // the waiting thread closes the descriptor
  return -1;
}

// Holds the hive's exclusive lock while it lives.
class HiveLock {
 public:
  explicit HiveLock(Hive hive) {
    if (!MakePrivateFolder(RegistryDir())) return;
    const int fd = open(LockPath(hive).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) FFd = LockWithin(fd);
  }
  ~HiveLock() {
    if (FFd >= 0) close(FFd);
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool Locked() const { return FFd >= 0; }

 private:
  int FFd = -1;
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

std::string RegistryDir() { return ConfigHome() + "/pictaro-registry"; }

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
  return DwordIn(LoadHive(hive), key, name);
}

RegDword RegReadDwordHeld(Hive hive, std::string_view key, std::string_view name, FdGuard& held) {
  held.Reset(open(RegistryHivePath(hive).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  std::string bytes;
  if (!held.Valid() || !ReadWholeOpenFile(held.Get(), bytes, RegistryHiveMax)) return {};
  return DwordIn(RegistryHive::Parse(bytes), key, name);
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
    written = update(DwordOf(stored.FindValue(name)));
    stored.SetValue({std::string(name), RegistryHive::Type::Dword, {}, written});
  });
  if (!ok) FailToSet(name);
  return written;
}

}  // namespace pictaro::platform

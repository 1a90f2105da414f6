// What survives a power cut is what was synced to disk. This test program
// records every fsync it makes (the file's name and bytes at that moment) and
// checks that each new job identifier was covered by a counter that reached
// the disk before it was handed out: the counter must never go back after a
// crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "jobs/NMJobs.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

namespace {

struct Synced {
  std::string Path;
  bool IsDir = false;
  std::string Bytes;      // of a file: what reached the disk
  std::string HiveBytes;  // of a folder: what the hive's name held when it was synced
};

std::mutex SyncedMutex;
std::vector<Synced> SyncedLog;
std::string WatchedHive;

std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t n = readlink(link, path, sizeof path);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

void Record(int fd) {
  Synced entry;
  entry.Path = PathOf(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  entry.IsDir = S_ISDIR(st.st_mode);
  if (entry.IsDir) {
    entry.HiveBytes = pictaro::test::ReadBytes(WatchedHive);
  } else {
    entry.Bytes = pictaro::test::ReadBytes(entry.Path);
  }
  std::lock_guard lock(SyncedMutex);
  SyncedLog.push_back(std::move(entry));
}

}  // namespace

// This program's own fsync and fdatasync: recorded, then done.
extern "C" int fsync(int fd) {
  Record(fd);
  return static_cast<int>(syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
  Record(fd);
  return static_cast<int>(syscall(SYS_fdatasync, fd));
}

namespace pictaro {
namespace {

// A hive whose new contents were synced under some name, and whose folder was
// synced afterwards while the hive's own name held them, survives a crash.
bool ReachedTheDisk(const std::string& hiveBytes) {
  std::lock_guard lock(SyncedMutex);
  const std::string folder = platform::ExcludeTrailingDelimiter(platform::RegistryDir());
  bool contentSynced = false;
  for (const Synced& entry : SyncedLog) {
    if (!entry.IsDir && entry.Bytes == hiveBytes) contentSynced = true;
    if (contentSynced && entry.IsDir && entry.Path == folder && entry.HiveBytes == hiveBytes)
      return true;
  }
  return false;
}

TEST(CounterDurability, EachIdentifierIsOnDiskBeforeItIsHandedOut) {
  test::TempDir config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  WatchedHive = platform::RegistryHivePath(platform::Hive::CurrentUser);
  for (const char* expected : {"10000001", "10000002", "10000003"}) {
    EXPECT_EQ(NewJobId(), expected);
    // The counter covers it: it holds the last identifier reserved.
    const std::string hive = test::ReadBytes(WatchedHive);
    const auto stored =
        platform::RegReadDword(platform::Hive::CurrentUser, "Software\\Zelmor\\Pictaro", "NextID");
    ASSERT_EQ(stored.Status, platform::RegStatus::Ok) << hive;
    EXPECT_GE(stored.Value, std::stoul(expected, nullptr, 16)) << hive;
    EXPECT_TRUE(ReachedTheDisk(hive)) << expected;
  }
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pictaro

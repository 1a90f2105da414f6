/*
 * Checks a registry kept in files, one per hive, in a folder under the user's config folder. The
 * fixture points XDG_CONFIG_HOME at a temporary folder before each test, so each starts with an
 * empty registry. Most tests write through the Reg functions and read back, some store raw hive
 * bytes first to try damaged files, and the last one runs its calls in child processes while the
 * hive's lock is held elsewhere.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "tests/HiveLockHolder.h"
#include "tests/TempDir.h"

namespace pictaro::platform {
namespace {

constexpr const char* PictaroKey = "Software\\Zelmor\\Pictaro";

class Registry : public testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  // Writes a hive behind the back of the Reg functions, so it has to make the folder itself. The
  // stream is a temporary that closes at the end of the statement, which puts the bytes in the
  // file before the test reads it.
  void StoreHive(Hive hive, const std::string& bytes) {
    std::filesystem::create_directories(RegistryDir());
    std::ofstream(RegistryHivePath(hive), std::ios::binary) << bytes;
  }

  test::TempDir FConfig;
};

// Writing one hive must not create the file of the other.
TEST_F(Registry, LivesInItsOwnFolderUnderTheConfigFolder) {
  EXPECT_EQ(RegistryDir(), FConfig.Path() + "/pictaro-registry");
  RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 1);
  EXPECT_TRUE(FileExists(RegistryHivePath(Hive::CurrentUser)));
  EXPECT_FALSE(FileExists(RegistryHivePath(Hive::LocalMachine)));
}

TEST_F(Registry, ValuesMatchIgnoringCaseAndKeepTheirType) {
  RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 0x10000003);
  RegWriteString(Hive::LocalMachine, "SOFTWARE\\App Paths\\Morvane.exe", "", "/opt/m/morvane");
  RegWriteString(Hive::CurrentUser, "SOFTWARE\\Net Morvane", "InstallDir1", "/opt/m");

  const RegDword id = RegReadDword(Hive::CurrentUser, "software\\ZELMOR\\pictaro", "nextid");
  EXPECT_EQ(id.Status, RegStatus::Ok);
  EXPECT_EQ(id.Value, 0x10000003u);
  // A backslash in front of the path makes no difference, and the empty name stands for the key's
  // default value.
  const RegString path =
      RegReadString(Hive::LocalMachine, "\\Software\\app paths\\MORVANE.EXE", "");
  EXPECT_EQ(path.Status, RegStatus::Ok);
  EXPECT_EQ(path.Value, "/opt/m/morvane");

  EXPECT_EQ(RegReadString(Hive::CurrentUser, PictaroKey, "NextID").Status, RegStatus::WrongType);
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, "SOFTWARE\\Net Morvane", "InstallDir1").Status,
            RegStatus::WrongType);
  EXPECT_EQ(RegReadString(Hive::CurrentUser, PictaroKey, "Other").Status, RegStatus::Missing);
  EXPECT_EQ(RegReadString(Hive::CurrentUser, "Software\\None", "").Status, RegStatus::Missing);
  EXPECT_EQ(RegReadString(Hive::LocalMachine, PictaroKey, "NextID").Status, RegStatus::Missing);

  // A write under another letter case and with another type replaces the value. There is no second
  // "NextID" beside it, so the old number is gone.
  RegWriteString(Hive::CurrentUser, PictaroKey, "NEXTID", "now a string");
  EXPECT_EQ(RegReadString(Hive::CurrentUser, PictaroKey, "NextID").Value, "now a string");
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, PictaroKey, "NextID").Status, RegStatus::WrongType);
}

TEST_F(Registry, AnyBytesInNamesAndStringsComeBackUnchanged) {
  // Holds the characters that have a meaning in a hive file, such as '=', brackets, '%' and line
  // breaks, but no backslash, because that would split the key path.
  const std::string odd("a=b[c]%d@e\r\nf\x01\x7f\xc3\xa9", 17);
  RegWriteString(Hive::CurrentUser, "K\\" + odd, odd, odd);
  // A value really named "@" must stay apart from the default value, which is still missing here.
  RegWriteString(Hive::CurrentUser, "K\\" + odd, "@", "not the default");
  EXPECT_EQ(RegReadString(Hive::CurrentUser, "K\\" + odd, odd).Value, odd);
  EXPECT_EQ(RegReadString(Hive::CurrentUser, "K\\" + odd, "@").Value, "not the default");
  EXPECT_EQ(RegReadString(Hive::CurrentUser, "K\\" + odd, "").Status, RegStatus::Missing);
}

TEST_F(Registry, KeysAreCreatedWithTheirParents) {
  EXPECT_FALSE(RegKeyExists(Hive::CurrentUser, PictaroKey));
  RegCreateKey(Hive::CurrentUser, PictaroKey);
  EXPECT_TRUE(RegKeyExists(Hive::CurrentUser, "SOFTWARE\\zelmor\\pictaro"));
  EXPECT_TRUE(RegKeyExists(Hive::CurrentUser, "Software\\Zelmor"));
  // A key is found by whole path parts: "Zel" is merely the beginning of "Zelmor".
  EXPECT_FALSE(RegKeyExists(Hive::CurrentUser, "Software\\Zel"));
  EXPECT_FALSE(RegKeyExists(Hive::LocalMachine, PictaroKey));
}

TEST_F(Registry, UpdateSeesMissingWrongTypeOrTheStoredValue) {
  // Starts at 0x10000001 when there is no number to continue from, so the second update turns the
  // stored 0x10000001 into 0x10000002.
  const auto next = [](const RegDword& current) {
    return current.Status == RegStatus::Ok ? current.Value + 1 : 0x10000001u;
  };
  EXPECT_EQ(RegUpdateDword(Hive::CurrentUser, PictaroKey, "NextID", next), 0x10000001u);
  EXPECT_EQ(RegUpdateDword(Hive::CurrentUser, PictaroKey, "NextID", next), 0x10000002u);
  RegWriteString(Hive::CurrentUser, PictaroKey, "NextID", "text");
  // Begins as Ok, so the check below passes only if the callback ran and was told of the wrong
  // type. The number it returns then replaces the string.
  RegStatus seen = RegStatus::Ok;
  RegUpdateDword(Hive::CurrentUser, PictaroKey, "NextID", [&](const RegDword& current) {
    seen = current.Status;
    return 5u;
  });
  EXPECT_EQ(seen, RegStatus::WrongType);
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, PictaroKey, "NextID").Value, 5u);
}

TEST_F(Registry, AFailedWriteNamesTheValue) {
  // A plain file under the folder's name makes the write fail for root too, whom missing
  // permissions would not stop.
  std::ofstream(FConfig / "pictaro-registry") << "a file where the folder belongs";
  const auto message = [](auto&& write) {
    try {
      write();
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("no exception");
  };
  EXPECT_EQ(message([] { RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 1); }),
            "Failed to set data for 'NextID'");
  EXPECT_EQ(message([] { RegWriteString(Hive::LocalMachine, "K", "", "v"); }),
            "Failed to set data for ''");
  EXPECT_EQ(message([] {
              RegUpdateDword(Hive::CurrentUser, PictaroKey, "NextID",
                             [](const RegDword&) { return 1u; });
            }),
            "Failed to set data for 'NextID'");
}

TEST_F(Registry, BadHiveLinesReadAsMissingAndAWriteKeepsTheGoodOnes) {
  const std::string longLine(10 << 20, 'x');
  const struct {
    const char* Name;
    std::string Garbage;
  } cases[] = {
      {"garbage", "%%%% not a value"},
      {"no equals sign", "Bad"},
      {"unknown type", "Bad=qword:1"},
      {"short dword", "Bad=dword:123"},
      {"bad escape", "Bad=string:%G1"},
      {"10 MB line", longLine},
      {"binary bytes", std::string("\x00\xff\x01=\x80", 5)},
      {"unclosed key", "[Bad"},
  };
  for (const auto& c : cases) {
    // The hive is stored anew for each case, so "New" from the previous one is gone. Lines end in
    // LF or CR LF, and both must read. The key after the bad line shows that the damage does not
    // spread past it.
    StoreHive(Hive::CurrentUser, "[K]\nGood=dword:00000007\n" + c.Garbage +
                                     "\nBad2=string:x\n[L]\r\nOther=string:y\r\n");
    EXPECT_EQ(RegReadDword(Hive::CurrentUser, "K", "Good").Value, 7u) << c.Name;
    EXPECT_EQ(RegReadString(Hive::CurrentUser, "K", "Bad").Status, RegStatus::Missing) << c.Name;
    RegWriteDword(Hive::CurrentUser, "K", "New", 8);
    EXPECT_EQ(RegReadDword(Hive::CurrentUser, "K", "Good").Value, 7u) << c.Name;
    EXPECT_EQ(RegReadDword(Hive::CurrentUser, "K", "New").Value, 8u) << c.Name;
    EXPECT_EQ(RegReadString(Hive::CurrentUser, "L", "Other").Value, "y") << c.Name;
  }
}

// A call made in a process of its own, so that one that never returns cannot
// hang the test.
class ChildCall {
 public:
  // The child reports through a pipe: it sends the message of the exception, or nothing when the
  // call returned.
  explicit ChildCall(const std::function<void()>& call) {
    int out[2];
    if (pipe(out) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      std::string message;
      try {
        call();
      } catch (const Exception& e) {
        message = e.Message();
      }
      const bool sent =
          write(out[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
      // Leaves without running destructors or exit handlers, since the child holds copies of the
      // fixture and of GoogleTest's state that belong to the parent.
      _exit(sent ? 0 : 1);
    }
    // While the parent held the writing end, its read in Result would never reach the end of the
    // data. Closing it here also keeps later children from inheriting it.
    close(out[1]);
    FFd = out[0];
  }
  ~ChildCall() {
    // The test for a positive number matters: kill with -1 would signal every process this one may
    // signal.
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    if (FFd >= 0) close(FFd);
  }
  // A copy would kill the same child and close the same descriptor a second time.
  ChildCall(const ChildCall&) = delete;
  ChildCall& operator=(const ChildCall&) = delete;

  // The message the call failed with ("" when it returned), or nothing when
  // it had not ended within a minute.
  std::optional<std::string> Result() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    // With WNOHANG the call gives 0 while the child runs. The pipe is read only after the child
    // has ended, which works as long as the message fits in the pipe's buffer; a longer one would
    // block the child until the deadline.
    while (waitpid(FPid, &status, WNOHANG) != FPid) {
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child has been collected and its number may be given to another process, so the
    // destructor must not signal it.
    FPid = -1;
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(FFd, buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    return message;
  }

 private:
  pid_t FPid = -1;
  int FFd = -1;
};

TEST_F(Registry, ALockHeldElsewhereFailsAChangeInsteadOfFreezingIt) {
  RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 7);
  {
    test::HiveLockHolder holder(Hive::CurrentUser);
    ASSERT_TRUE(holder.Locked());
    // Side by side, so the test waits for the lock once.
    std::vector<std::pair<std::unique_ptr<ChildCall>, std::string>> calls;
    const auto add = [&](std::function<void()> call, std::string message) {
      // The constructor forks at once, so all the children are waiting before the first result is
      // asked for. They are held by pointer because a ChildCall cannot be copied or moved into the
      // vector.
      calls.emplace_back(std::make_unique<ChildCall>(call), std::move(message));
    };
    add([] { RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 8); },
        "Failed to set data for 'NextID'");
    add([] { RegWriteString(Hive::CurrentUser, PictaroKey, "Name", "x"); },
        "Failed to set data for 'Name'");
    add(
        [] {
          RegUpdateDword(Hive::CurrentUser, PictaroKey, "NextID",
                         [](const RegDword&) { return 9u; });
        },
        "Failed to set data for 'NextID'");
    add([] { RegCreateKey(Hive::CurrentUser, "Software\\Other"); },
        "Failed to create key Software\\Other");
    // The other hive has a lock of its own.
    add([] { RegWriteString(Hive::LocalMachine, PictaroKey, "Name", "y"); }, "");
    // If the assertion leaves the test early, calls is destroyed before holder, so children still
    // waiting are killed before the holder goes away.
    for (auto& [call, message] : calls) {
      const std::optional<std::string> result = call->Result();
      ASSERT_TRUE(result.has_value()) << message << ": still waiting after a minute";
      EXPECT_EQ(*result, message);
    }
    // Reading takes no lock.
    EXPECT_EQ(RegReadDword(Hive::CurrentUser, PictaroKey, "NextID").Value, 7u);
  }
  // Once the holder is gone the same write succeeds, so the failed attempts have left nothing
  // locked.
  RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 8);
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, PictaroKey, "NextID").Value, 8u);
}

}  // namespace
}  // namespace pictaro::platform

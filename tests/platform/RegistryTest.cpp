#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "tests/TempDir.h"

namespace pictaro::platform {
namespace {

constexpr const char* PictaroKey = "Software\\Zelmor\\Pictaro";

class Registry : public testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  void StoreHive(Hive hive, const std::string& bytes) {
    std::filesystem::create_directories(RegistryDir());
    std::ofstream(RegistryHivePath(hive), std::ios::binary) << bytes;
  }

  test::TempDir config_;
};

TEST_F(Registry, LivesInItsOwnFolderUnderTheConfigFolder) {
  EXPECT_EQ(RegistryDir(), config_.Path() + "/pictaro-registry");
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

  RegWriteString(Hive::CurrentUser, PictaroKey, "NEXTID", "now a string");
  EXPECT_EQ(RegReadString(Hive::CurrentUser, PictaroKey, "NextID").Value, "now a string");
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, PictaroKey, "NextID").Status, RegStatus::WrongType);
}

TEST_F(Registry, AnyBytesInNamesAndStringsComeBackUnchanged) {
  const std::string odd("a=b[c]%d@e\r\nf\x01\x7f\xc3\xa9", 17);
  RegWriteString(Hive::CurrentUser, "K\\" + odd, odd, odd);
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
  EXPECT_FALSE(RegKeyExists(Hive::CurrentUser, "Software\\Zel"));
  EXPECT_FALSE(RegKeyExists(Hive::LocalMachine, PictaroKey));
}

TEST_F(Registry, UpdateSeesMissingWrongTypeOrTheStoredValue) {
  const auto next = [](const RegDword& current) {
    return current.Status == RegStatus::Ok ? current.Value + 1 : 0x10000001u;
  };
  EXPECT_EQ(RegUpdateDword(Hive::CurrentUser, PictaroKey, "NextID", next), 0x10000001u);
  EXPECT_EQ(RegUpdateDword(Hive::CurrentUser, PictaroKey, "NextID", next), 0x10000002u);
  RegWriteString(Hive::CurrentUser, PictaroKey, "NextID", "text");
  RegStatus seen = RegStatus::Ok;
  RegUpdateDword(Hive::CurrentUser, PictaroKey, "NextID", [&](const RegDword& current) {
    seen = current.Status;
    return 5u;
  });
  EXPECT_EQ(seen, RegStatus::WrongType);
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, PictaroKey, "NextID").Value, 5u);
}

TEST_F(Registry, AFailedWriteNamesTheValue) {
  std::ofstream(config_ / "pictaro-registry") << "a file where the folder belongs";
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
    const char* name;
    std::string garbage;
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
    StoreHive(Hive::CurrentUser, "[K]\nGood=dword:00000007\n" + c.garbage +
                                     "\nBad2=string:x\n[L]\r\nOther=string:y\r\n");
    EXPECT_EQ(RegReadDword(Hive::CurrentUser, "K", "Good").Value, 7u) << c.name;
    EXPECT_EQ(RegReadString(Hive::CurrentUser, "K", "Bad").Status, RegStatus::Missing) << c.name;
    RegWriteDword(Hive::CurrentUser, "K", "New", 8);
    EXPECT_EQ(RegReadDword(Hive::CurrentUser, "K", "Good").Value, 7u) << c.name;
    EXPECT_EQ(RegReadDword(Hive::CurrentUser, "K", "New").Value, 8u) << c.name;
    EXPECT_EQ(RegReadString(Hive::CurrentUser, "L", "Other").Value, "y") << c.name;
  }
}

}  // namespace
}  // namespace pictaro::platform

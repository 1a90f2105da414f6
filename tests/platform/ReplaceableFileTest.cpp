// A file another program may write, replace or delete while this program holds
// the version it last read or put in place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/ReplaceableFile.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

namespace pictaro::platform {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// What the other program does between this program's read and its replacement,
// and what the replacement hands back.
TEST(ReplaceableFile, ReplacementHandsBackWhatTheFileHeldAtThatInstant) {
  const struct {
    const char* What;
    std::function<void(const std::string&)> Meanwhile;
    const char* Previous;
  } cases[] = {
      {"nothing", [](const std::string&) {}, "read"},
      {"writes in place", [](const std::string& path) { WriteBytes(path, "in place"); },
       "in place"},
      {"replaces it whole",
       [](const std::string& path) { ASSERT_TRUE(WriteFileAtomic(path, "replaced")); }, "replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    WriteBytes(dir / "state", "read");
    ReplaceableFile file(dir / "state");
    std::string bytes;
    ASSERT_TRUE(file.Read(bytes));
    EXPECT_EQ(bytes, "read");
    EXPECT_TRUE(file.Held());
    c.Meanwhile(dir / "state");
    std::string previous;
    ASSERT_TRUE(file.Replace("ours", previous));
    EXPECT_EQ(previous, c.Previous);
    EXPECT_EQ(ReadBytes(dir / "state"), "ours");
    EXPECT_EQ(test::EveryEntry(dir.Path()), std::vector<std::string>{"state"});
  }
}

// The version put in place is held: a write in place into it is read, and so
// is a version that replaced it.
TEST(ReplaceableFile, ReadsTheFileAsItIsNow) {
  TempDir dir;
  WriteBytes(dir / "state", "first");
  ReplaceableFile file(dir / "state");
  std::string previous;
  ASSERT_TRUE(file.Replace("ours", previous));
  EXPECT_FALSE(file.MayHaveChanged());
  std::string bytes;
  ASSERT_TRUE(file.Read(bytes));
  EXPECT_EQ(bytes, "ours");

  WriteBytes(dir / "state", "written in place, longer");
  EXPECT_TRUE(file.MayHaveChanged());
  ASSERT_TRUE(file.Read(bytes));
  EXPECT_EQ(bytes, "written in place, longer");
  EXPECT_FALSE(file.MayHaveChanged());

  ASSERT_TRUE(WriteFileAtomic(dir / "state", "replaced"));
  EXPECT_TRUE(file.MayHaveChanged());
  ASSERT_TRUE(file.Read(bytes));
  EXPECT_EQ(bytes, "replaced");
  file.Release();
  EXPECT_FALSE(file.Held());
  EXPECT_FALSE(file.MayHaveChanged());
}

// A file deleted by the other program, held or not, is never made again.
TEST(ReplaceableFile, DeletedFileStaysDeleted) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    TempDir dir;
    WriteBytes(dir / "state", "read");
    ReplaceableFile file(dir / "state");
    std::string bytes;
    if (held) {
      ASSERT_TRUE(file.Read(bytes));
    }
    ASSERT_EQ(unlink((dir / "state").c_str()), 0);
    EXPECT_TRUE(file.MayHaveChanged());
    EXPECT_FALSE(file.Read(bytes));
    EXPECT_EQ(errno, ENOENT);
    std::string previous;
    EXPECT_FALSE(file.Replace("ours", previous));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(test::EveryEntry(dir.Path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace pictaro::platform

/*
 * Runs tables of inputs and expected results through the path and shell value rules for browsing
 * folders. Most of the checks work on plain strings and numbers; the one for NearestExistingFolder
 * needs the disk and builds a small tree with a file and a link in a temporary folder. A failing
 * table row prints its input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "components/BrowseRules.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

using test::TempDir;

// The limit is inclusive and the filler counts towards it: "/.../Pictures/Holidays/Summer/Beach"
// is 35 characters, so it stands at 35, while 34 takes Pictures out too. The result can exceed the
// limit and even the input: "/a/b" at limit 2 becomes "/.../b".
TEST(BrowseRules, ShortenPath) {
  const struct {
    const char* path;
    char separator;
    std::size_t limit;
    const char* shortened;
  } cases[] = {
      // Parts after the first go, from the second on, until the path fits.
      {R"(D:\Data\Pictures\Holidays\Summer\Beach\Sunset)", '\\', 35,
       R"(D:\...\Holidays\Summer\Beach\Sunset)"},
      // The first part, the filler and the last part always stay.
      {R"(D:\Data\Pictures\Holidays\Summer\Beach\A very long final folder name)", '\\', 35,
       R"(D:\...\A very long final folder name)"},
      {R"(D:\Projects)", '\\', 35, R"(D:\Projects)"},
      // Paths of this system start with an empty part.
      {"/home/someone/Pictures/Holidays/Summer/Beach", '/', 34, "/.../Holidays/Summer/Beach"},
      {"/home/someone/Pictures/Holidays/Summer/Beach", '/', 35,
       "/.../Pictures/Holidays/Summer/Beach"},
      {"/home/someone/Pictures/Holidays/Summer/Beach", '/', 44,
       "/home/someone/Pictures/Holidays/Summer/Beach"},
      {"/home/someone/Pictures/Holidays/Summer/Beach", '/', 43,
       "/.../someone/Pictures/Holidays/Summer/Beach"},
      {"/a/b", '/', 2, "/.../b"},
      // Fewer than three parts: nothing to take out.
      {"/a-single-folder-with-a-long-name-over-the-limit", '/', 35,
       "/a-single-folder-with-a-long-name-over-the-limit"},
      {"no-separator-at-all-and-longer-than-the-limit", '/', 35,
       "no-separator-at-all-and-longer-than-the-limit"},
      // Empty parts count as parts.
      {"//x/yyyyyyyyyy", '/', 10, "/.../yyyyyyyyyy"},
      {"/x/y/", '/', 3, "/.../"},
      {"", '/', 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenPath(c.path, c.separator, "...", c.limit), c.shortened) << c.path;
  }
}

// The limit counts characters, not the bytes that encode them.
TEST(BrowseRules, ShortenPathCountsCharacters) {
  // 15 characters in 19 bytes, as four letters take two bytes each. A hex escape swallows any hex
  // digits after it, so a letter from a to f could not follow one directly.
  const std::string path = "/home/\xC3\xA9l\xC3\xA8ve/\xC3\xA9t\xC3\xA9";  // /home/élève/été
  EXPECT_EQ(ShortenPath(path, '/', "...", 15), path);
  // The filler is one character shorter than "home", which gives exactly 14.
  EXPECT_EQ(ShortenPath(path, '/', "...", 14), "/.../\xC3\xA9l\xC3\xA8ve/\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(ShortenPath(path, '/', "...", 13), "/.../\xC3\xA9t\xC3\xA9");
}

// A trailing separator ends the last part, so "/a/b/" gives "/a/b" and not "/a".
TEST(BrowseRules, ExtractFileDir) {
  const struct {
    const char* path;
    const char* dir;
  } cases[] = {{"/a/b", "/a"}, {"/a/b/", "/a/b"}, {"/a", "/"}, {"/", "/"},
               {"a/b", "a"},   {"a", ""},         {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
}

// What remains is the path without the trailing parts that are no folders; a plain file counts as
// such a part. An absolute path ends at the root at the latest, a relative one with no existing
// part as the empty string.
TEST(BrowseRules, WrittenDirectorySettlesOnTheNearestExistingFolder) {
  TempDir dir;
  const std::string data = dir / "Data";
  std::filesystem::create_directories(data + "/Sub");
  test::WriteBytes(data + "/file.txt", "x");
  ASSERT_EQ(symlink((data + "/Sub").c_str(), (dir / "Link").c_str()), 0);

  const struct {
    std::string value;
    std::string stored;
  } cases[] = {
      {data, data},
      {data + "/", data},
      {data + "/Missing/Deeper", data},
      {data + "/Missing/Deeper/", data},
      {data + "/file.txt", data},
      {data + "/file.txt/x", data},
      {data + "/Sub//", data + "/Sub/"},  // one separator dropped; "Sub/" is the folder
      {dir / "Link", dir / "Link"},       // a link to a folder counts as that folder
      {dir / "Link/Missing", dir / "Link"},
      {"/", "/"},  // the root stays the root
      {"//", "/"},
      {"/no-such-folder-here/x", "/"},
      {"no-such-relative-name", ""},
      {"no-such-relative/name", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestExistingFolder(c.value), c.stored) << c.value;
}

TEST(BrowseRules, FolderReadsWithOneTrailingSeparator) {
  EXPECT_EQ(WithTrailingDelimiter("/d/Data"), "/d/Data/");
  EXPECT_EQ(WithTrailingDelimiter("/d/Data/"), "/d/Data/");
  EXPECT_EQ(WithTrailingDelimiter("/"), "/");
  EXPECT_EQ(WithTrailingDelimiter(""), "/");
}

// One separator is dropped where the names meet, so "//New" still leaves a doubled one. An empty
// current folder works like the root.
TEST(BrowseRules, NewFolderPath) {
  const struct {
    const char* current;
    const char* answer;
    const char* target;
  } cases[] = {
      {"/d/Data", "New", "/d/Data/New/"},
      {"/d/Data", "/New", "/d/Data/New/"},  // one leading separator dropped
      {"/d/Data/", "New/", "/d/Data/New/"},
      {"/d/Data", "A/B", "/d/Data/A/B/"},
      {"/d/Data", "//New", "/d/Data//New/"},
      {"/", "New", "/New/"},
      {"", "New", "/New/"},
  };
  for (const auto& c : cases) EXPECT_EQ(NewFolderPath(c.current, c.answer), c.target) << c.answer;
}

TEST(BrowseRules, ShellValues) {
  using enum TBrowseInfoFlags;
  EXPECT_EQ(ShellBrowseFlags({}), 0u);
  EXPECT_EQ(ShellBrowseFlags({bfFileSysDirsOnly, bfStatusText}), 0x5u);
  // Each flag adds its own bit: the printer flag is 0x2000, so the other five make 0x100F.
  EXPECT_EQ(ShellBrowseFlags({bfFileSysDirsOnly, bfDontGoBelowDomain, bfStatusText,
                              bfFileSysAncestors, bfBrowseForComputer, bfBrowseForPrinter}),
            0x300Fu);
  EXPECT_EQ(ShellBrowseFlags({bfBrowseForPrinter}), 0x2000u);

  using enum TSHFolders;
  EXPECT_EQ(SpecialFolderId(foDesktop), 0);
  // 0 is the desktop's id, so a missing id is told by NoSpecialFolder, not by 0.
  EXPECT_EQ(SpecialFolderId(foDesktopExpanded), NoSpecialFolder);
  EXPECT_EQ(SpecialFolderId(foPrograms), 2);
  EXPECT_EQ(SpecialFolderId(foRecycleBin), 10);
  EXPECT_EQ(SpecialFolderId(foStartMenu), 11);
  EXPECT_EQ(SpecialFolderId(foDesktopDirectory), 16);
  EXPECT_EQ(SpecialFolderId(foMyComputer), 17);
  EXPECT_EQ(SpecialFolderId(foTemplates), 21);
}

}  // namespace
}  // namespace pictaro

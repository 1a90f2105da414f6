/*
 * Checks how a finished download gets its name and its place in the target folder. A name is first
 * reduced to a plain file name or replaced by the job's identifier; Deliver then moves the partial
 * file there, adding a number if the name is taken. The tests work on real folders and read the
 * files back, so they also show what is left behind after success and after failure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "outside/morvane/Delivery.h"
#include "platform/Files.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/morvane/Harness.h"

namespace morvane {
namespace {

using pictaro::test::ReadBytes;
using pictaro::test::TempDir;
using pictaro::test::WriteBytes;
namespace platform = pictaro::platform;

TEST(MorvaneDelivery, SafeLocalName) {
  const std::string longName(300, 'n');
  // The last part of LocalFile is used if it can serve as a name. Otherwise the identifier is,
  // with the extension of the URL's last part: "pic.png?x=1" gives 10000001.png, while "a.b/" and
  // "x.j%20g" give none. The long name has 304 characters, above the usual limit of 255. A control
  // character gives an empty name.
  const struct {
    std::string LocalFile;
    std::string Url;
    std::string Name;
  } cases[] = {
      {"photo.jpg", "http://h/photo.jpg", "photo.jpg"},
      {"../../x.jpg", "http://h/x.jpg", "x.jpg"},
      {"a/b.jpg", "http://h/b.jpg", "b.jpg"},
      {"a\\c.jpg", "http://h/c.jpg", "c.jpg"},
      {"/etc/passwd", "http://h/passwd", "passwd"},
      {"..", "http://h/dir/pic.png?x=1", "10000001.png"},
      {".", "http://h/", "10000001"},
      {"", "http://h/a.b/", "10000001"},
      {"dir/", "http://h/x.j%20g", "10000001"},
      {longName + ".jpg", "http://h/y.jpeg#frag", "10000001.jpeg"},
      {"10000001.htm", "http://h/", "10000001.htm"},
      {"bad\x01.jpg", "http://h/x.jpg", ""},
      {"bad\n.jpg", "http://h/x.jpg", ""},
      {"bad\x7f.jpg", "http://h/x.jpg", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SafeLocalName(c.LocalFile, "10000001", c.Url), c.Name) << c.LocalFile;
}

TEST(MorvaneDelivery, NumberedName) {
  // The number goes before the last dot, and a dot at the very start does not begin an extension.
  EXPECT_EQ(NumberedName("x.jpg", 1), "x(1).jpg");
  EXPECT_EQ(NumberedName("x.tar.gz", 2), "x.tar(2).gz");
  EXPECT_EQ(NumberedName("noext", 3), "noext(3)");
  EXPECT_EQ(NumberedName(".hidden", 1), ".hidden(1)");
}

TEST(MorvaneDelivery, NeverReplacesAFile) {
  TempDir dir;
  const std::string folder = dir / "out";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  WriteBytes(folder + "/x.jpg", "old");
  WriteBytes(folder + "/x(1).jpg", "older");
  WriteBytes(dir / "part", "new");
  // x.jpg and x(1).jpg are taken, so the first free name is x(2).jpg.
  const Delivered delivered = Deliver(dir / "part", folder + "/", "x.jpg");
  ASSERT_TRUE(delivered.Ok) << delivered.Error;
  EXPECT_EQ(delivered.Path, folder + "/x(2).jpg");
  EXPECT_EQ(ReadBytes(folder + "/x.jpg"), "old");
  EXPECT_EQ(ReadBytes(folder + "/x(1).jpg"), "older");
  EXPECT_EQ(ReadBytes(folder + "/x(2).jpg"), "new");
  EXPECT_FALSE(platform::FileExists(dir / "part"));
}

TEST(MorvaneDelivery, RefusesAMissingFolderOrAFileInItsPlace) {
  TempDir dir;
  WriteBytes(dir / "part", "new");
  WriteBytes(dir / "file", "");
  // A folder that does not exist, a plain file named as a folder, and no folder at all.
  for (const std::string& folder : {dir / "missing/", dir / "file/", std::string()}) {
    const Delivered delivered = Deliver(dir / "part", folder, "x.jpg");
    EXPECT_FALSE(delivered.Ok) << folder;
    EXPECT_FALSE(delivered.Error.empty());
  }
  // The three failed attempts have left the partial file whole, so the delivery can be tried
  // again.
  EXPECT_EQ(ReadBytes(dir / "part"), "new");
}

// Delivering into a folder on another file system goes through a copy there:
// a link planted where the copy may go is never written through.
TEST(MorvaneDelivery, CopyToAnotherFileSystemFollowsNoPlantedLink) {
  TempDir dir;
  const test::OtherFileSystemFolder other(dir.Path());
  if (other.Path().empty()) GTEST_SKIP() << "needs /dev/shm on another file system than /tmp";
  // The slash is taken off because the paths below add their own.
  const std::string folder = platform::ExcludeTrailingDelimiter(other.Path());
  WriteBytes(dir / "victim", "precious");
  // The names a copy took or could take: the old fixed one, and some hidden ones.
  for (const std::string& name : {std::string(".x.jpg.morvane-part"), std::string(".x.jpg")})
    ASSERT_EQ(symlink((dir / "victim").c_str(), (folder + "/" + name).c_str()), 0);
  WriteBytes(dir / "part", "new");
  const Delivered delivered = Deliver(dir / "part", folder + "/", "x.jpg");
  ASSERT_TRUE(delivered.Ok) << delivered.Error;
  EXPECT_EQ(delivered.Path, folder + "/x.jpg");
  EXPECT_EQ(ReadBytes(folder + "/x.jpg"), "new");
  EXPECT_EQ(ReadBytes(dir / "victim"), "precious");
  EXPECT_FALSE(platform::FileExists(dir / "part"));
  // The full listing shows that the copy left no temporary file behind and that both links are
  // still there.
  EXPECT_EQ(pictaro::test::EveryEntry(folder),
            (std::vector<std::string>{".x.jpg", ".x.jpg.morvane-part", "x.jpg"}));
}

}  // namespace
}  // namespace morvane

// The user's trash: items moved with their info files, unique names, the trash
// of another file system's top directory, and no link inside a trash followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/Trash.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

namespace pictaro::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Points XDG_DATA_HOME into a temporary folder, so the home trash of these tests is data/Trash
// beside the work folder and the user's own is left alone. Neither SetUp nor TearDown makes the
// trash itself, so a test that needs it beforehand creates it.
class Trash : public testing::Test {
 protected:
  void SetUp() override {
    // An unset variable is remembered as an empty string, which TearDown takes as the sign to
    // unset it again.
    FSavedDataHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", (FTemp / "data").c_str(), 1);
    fs::create_directories(FTemp / "work");
  }
  void TearDown() override {
    if (FSavedDataHome.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", FSavedDataHome.c_str(), 1);
    }
  }

  std::string Work(const std::string& name) const { return FTemp / ("work/" + name); }
  std::string TrashDir() const { return FTemp / "data/Trash"; }

  TempDir FTemp;

 private:
  std::string FSavedDataHome;
};

std::string Uid() { return std::to_string(geteuid()); }

// Whether text is a deletion date: YYYY-MM-DDThh:mm:ss.
bool IsDeletionDate(std::string_view text) {
  // A d stands for one digit and any other character for itself, so 2024-01-31T09:05:00 passes.
  // Only the shape is compared, not whether the month or hour is in range.
  constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// The info file's Path line, checked for its date line on the way.
std::string RecordedPath(const std::string& infoFile) {
  const std::string text = ReadBytes(infoFile);
  const std::string head = "[Trash Info]\nPath=";
  const size_t pathEnd = text.find('\n', head.size());
  const std::string dateKey = "DeletionDate=";
  // The order of these tests matters: the date is cut out only once its key is known to be there
  // and the text to end in a newline, so neither substr position nor length can run out of range.
  // The 2 in the length takes off the newline after the path and the one at the end.
  const bool wellFormed =
      text.starts_with(head) && pathEnd != std::string::npos &&
      text.compare(pathEnd + 1, dateKey.size(), dateKey) == 0 && text.back() == '\n' &&
      IsDeletionDate(std::string_view(text).substr(pathEnd + 1 + dateKey.size(),
                                                   text.size() - pathEnd - 2 - dateKey.size()));
  // The whole text is returned, so the failed comparison in the calling test shows what was in the
  // file.
  if (!wellFormed) return "malformed: " + text;
  return text.substr(head.size(), pathEnd - head.size());
}

TEST_F(Trash, FileAndFolderGoToTheHomeTrashWithTheirInfo) {
  WriteBytes(Work("a b\xC3\xA9.jpg"), "picture");
  fs::create_directories(Work("Project/sub"));
  WriteBytes(Work("Project/sub/x.jpg"), "x");

  ASSERT_TRUE(DeleteToRecycleBin(Work("a b\xC3\xA9.jpg")));
  // With a trailing slash the last part of the path is empty, yet the folder must still arrive
  // under the name Project.
  ASSERT_TRUE(DeleteToRecycleBin(Work("Project") + "/"));

  EXPECT_FALSE(fs::exists(Work("a b\xC3\xA9.jpg")));
  EXPECT_FALSE(fs::exists(Work("Project")));
  EXPECT_EQ(ReadBytes(TrashDir() + "/files/a b\xC3\xA9.jpg"), "picture");
  EXPECT_EQ(ReadBytes(TrashDir() + "/files/Project/sub/x.jpg"), "x");
  // The recorded path is expected with links resolved, which matters where the temporary folder is
  // itself reached through a link.
  const std::string work = fs::canonical(FTemp / "work").string();
  // The path is percent-encoded byte by byte: the space becomes %20 and the two UTF-8 bytes of the
  // accented letter become %C3%A9, while the slashes stay.
  EXPECT_EQ(RecordedPath(TrashDir() + "/info/a b\xC3\xA9.jpg.trashinfo"),
            work + "/a%20b%C3%A9.jpg");
  EXPECT_EQ(RecordedPath(TrashDir() + "/info/Project.trashinfo"), work + "/Project");
}

TEST_F(Trash, NamesAlreadyInTheTrashAreNotReused) {
  fs::create_directories(TrashDir() + "/info");
  // An info file without its item still holds its name.
  WriteBytes(TrashDir() + "/info/p.jpg.trashinfo", "stale");
  // Nothing is in files/p.jpg, but the stale info file has taken the name, so the first item
  // becomes p.jpg.2 and the second p.jpg.3. The number follows the extension.
  for (const char* body : {"one", "two"}) {
    WriteBytes(Work("p.jpg"), body);
    ASSERT_TRUE(DeleteToRecycleBin(Work("p.jpg")));
  }
  EXPECT_EQ(ReadBytes(TrashDir() + "/info/p.jpg.trashinfo"), "stale");
  EXPECT_EQ(ReadBytes(TrashDir() + "/files/p.jpg.2"), "one");
  EXPECT_EQ(ReadBytes(TrashDir() + "/files/p.jpg.3"), "two");
  EXPECT_TRUE(fs::exists(TrashDir() + "/info/p.jpg.3.trashinfo"));
}

TEST_F(Trash, ALongNameIsShortenedToFitItsInfoFile) {
  // The name has 254 bytes, which fits the usual limit of 255, but its info file adds the 10 bytes
  // of .trashinfo. That leaves 245 bytes for the name, here 245 times n with the extension cut
  // off.
  const std::string name = std::string(250, 'n') + ".jpg";
  WriteBytes(Work(name), "long");
  ASSERT_TRUE(DeleteToRecycleBin(Work(name)));
  EXPECT_EQ(ReadBytes(TrashDir() + "/files/" + name.substr(0, 245)), "long");
}

TEST_F(Trash, ALinkIsTrashedItselfNotItsTarget) {
  WriteBytes(Work("target.jpg"), "kept");
  // The link holds an absolute path, so it still leads to the picture after the move; is_symlink
  // below looks at the entry itself and does not follow it.
  fs::create_symlink(Work("target.jpg"), Work("link.jpg"));
  ASSERT_TRUE(DeleteToRecycleBin(Work("link.jpg")));
  EXPECT_EQ(ReadBytes(Work("target.jpg")), "kept");
  EXPECT_TRUE(fs::is_symlink(TrashDir() + "/files/link.jpg"));
}

TEST_F(Trash, WhatCannotBeTrashedIsLeftAsItIs) {
  EXPECT_FALSE(DeleteToRecycleBin(Work("missing.jpg")));
  // This is the existing work folder, but the last part of the path is a dot and not a name. It is
  // refused, and the folder has to survive.
  EXPECT_FALSE(DeleteToRecycleBin(Work(".")));
  EXPECT_FALSE(DeleteToRecycleBin(""));
  EXPECT_TRUE(fs::exists(FTemp / "work"));
}

TEST_F(Trash, LinksInsideTheHomeTrashAreNeverFollowed) {
  const std::string elsewhere = FTemp / "elsewhere";
  fs::create_directories(elsewhere);
  const struct {
    const char* name;
    std::string link;  // inside the trash, pointing elsewhere
  } cases[] = {{"trash itself", TrashDir()},
               {"files", TrashDir() + "/files"},
               {"info", TrashDir() + "/info"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link from the previous round without touching the folder it points to.
    fs::remove_all(TrashDir());
    fs::create_directories(FTemp / "data");
    // When the link is to stand for the trash folder itself, that folder must not exist yet; for
    // the other two it is the parent the link needs.
    if (c.link != TrashDir()) fs::create_directories(TrashDir());
    fs::create_directory_symlink(elsewhere, c.link);
    WriteBytes(Work("p.jpg"), "p");
    EXPECT_FALSE(DeleteToRecycleBin(Work("p.jpg")));
    EXPECT_EQ(ReadBytes(Work("p.jpg")), "p");
    // An empty folder shows that neither the item nor an info file was written through the link.
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
}

TEST_F(Trash, TopDirectoryTrashes) {
  const std::string top = FTemp / "top";
  const std::string uidTrash = top + "/.Trash-" + Uid();
  // Each case sets up the top directory in one way and names the trash that must take the item. A
  // shared .Trash is used only as a real folder with the sticky bit; otherwise .Trash-UID takes
  // its place, and if that is a link the item is not moved.
  const struct {
    const char* name;
    std::string sharedTrash;  // top/.Trash made as: "sticky", "plain", "link" or ""
    std::string expected;     // the trash folder used; empty when none may be used
  } cases[] = {
      {"shared sticky .Trash", "sticky", top + "/.Trash/" + Uid()},
      {"no .Trash", "", uidTrash},
      {".Trash without sticky bit", "plain", uidTrash},
      {".Trash is a link", "link", uidTrash},
      {".Trash-UID is a link", "uid-link", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(top);
    fs::create_directories(top + "/photos");
    const std::string sticky = FTemp / "sticky";
    fs::create_directories(sticky);
    // The link's target has the same mode as a usable shared trash, so being a link is the only
    // reason left to refuse it. chmod is needed because the mode of a created folder depends on
    // the umask.
    chmod(sticky.c_str(), 01777);
    if (c.sharedTrash == "sticky") {
      fs::create_directories(top + "/.Trash");
      chmod((top + "/.Trash").c_str(), 01777);
    } else if (c.sharedTrash == "plain") {
      fs::create_directories(top + "/.Trash");
    } else if (c.sharedTrash == "link") {
      fs::create_directory_symlink(sticky, top + "/.Trash");
    } else if (c.sharedTrash == "uid-link") {
      // Here .Trash is absent and the fallback folder is the link, so there is nowhere left to put
      // the item.
      fs::create_directory_symlink(sticky, uidTrash);
    }
    WriteBytes(top + "/photos/p.jpg", "p");

    EXPECT_EQ(DeleteToTopDirTrash(top + "/photos/p.jpg", top), !c.expected.empty());
    EXPECT_TRUE(fs::is_empty(sticky));
    if (c.expected.empty()) {
      EXPECT_EQ(ReadBytes(top + "/photos/p.jpg"), "p");
      continue;
    }
    EXPECT_EQ(ReadBytes(c.expected + "/files/p.jpg"), "p");
    // Recorded relative to the top directory.
    EXPECT_EQ(RecordedPath(c.expected + "/info/p.jpg.trashinfo"), "photos/p.jpg");
    // The trash folder must be open to its owner alone. lstat is used so that a link could not
    // pass for the folder.
    struct stat st {};
    ASSERT_EQ(lstat(c.expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // An item that does not lie below the given top directory is refused, since no path relative to
  // it could be recorded.
  fs::create_directories(FTemp / "outside");
  WriteBytes(FTemp / "outside/q.jpg", "q");
  EXPECT_FALSE(DeleteToTopDirTrash(FTemp / "outside/q.jpg", top));
}

// A real second file system: shared memory, when it is one on this machine.
TEST_F(Trash, AnItemOnAnotherFileSystemStaysThere) {
  struct stat shm {};
  struct stat data {};
  fs::create_directories(FTemp / "data");
  if (stat("/dev/shm", &shm) != 0 || stat((FTemp / "data").c_str(), &data) != 0 ||
      shm.st_dev == data.st_dev || access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no writable /dev/shm on another file system";
  }
  std::string pattern = "/dev/shm/pictaro-trash-XXXXXX";
  // mkdtemp replaces the X characters in place, so from here on pattern is the real path of the
  // folder.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string uidTrash = "/dev/shm/.Trash-" + Uid();
  // The user may already have a trash on this file system; it is then kept, and only this test's
  // entries are removed from it.
  const bool hadTrash = fs::exists(uidTrash);
  const std::string name = fs::path(pattern).filename().string();
  WriteBytes(pattern + "/p.jpg", "p");

  // EXPECT is used from here on so that a failed check still reaches the removal of files below,
  // which lie outside the temporary folder.
  EXPECT_TRUE(DeleteToRecycleBin(pattern));
  EXPECT_EQ(ReadBytes(uidTrash + "/files/" + name + "/p.jpg"), "p");
  // The path is relative to the top of the file system, /dev/shm, so only the folder's name is
  // left.
  EXPECT_EQ(RecordedPath(uidTrash + "/info/" + name + ".trashinfo"), name);
  EXPECT_FALSE(fs::exists(TrashDir() + "/files/" + name));

  fs::remove_all(uidTrash + "/files/" + name);
  fs::remove(uidTrash + "/info/" + name + ".trashinfo");
  if (!hadTrash) fs::remove_all(uidTrash);
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace pictaro::platform

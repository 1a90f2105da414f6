/*
 * Checks the file helpers on two levels: path functions that work on strings alone, then functions
 * that act on real files. Each disk test makes its own TempDir, arranges files, links, folders or
 * pipes in it, calls one helper and then reads the folder back, so that both the returned value
 * and what is left on disk are checked. A failure is expected to show as false or an empty list,
 * and several tests also pin the errno that goes with it. The write tests count what remains in
 * the folder as well, since a leftover temporary file would not show in the contents of the
 * target.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/Files.h"
#include "platform/ReplaceableFile.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/Unprivileged.h"

namespace pictaro::platform {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The extension runs from the last dot, dot included, but only if no slash, backslash or colon
// follows that dot. In "dir.d\file" the dot belongs to the folder, so the result is empty, while a
// lone final dot is itself an extension.
TEST(Files, ExtractFileExt) {
  const struct {
    const char* Name;
    const char* Ext;
  } cases[] = {
      {"photo.jpg", ".jpg"}, {"archive.tar.gz", ".gz"},
      {"noext", ""},         {"dir.d/file", ""},
      {"dir.d\\file", ""},   {"c:file", ""},
      {"a.b:c", ""},         {"/x/y/.hidden", ".hidden"},
      {"trailing.", "."},    {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractFileExt(c.Name), c.Ext) << c.Name;
}

// The old extension is cut before the new one is added: "x.cgi" loses ".cgi" and gains ".cgi.gif",
// giving "x.cgi.gif" and not "x.cgi.cgi.gif". A dot in a folder name is no extension, so
// "/opt/pic.taro/pictaro" is only appended to.
TEST(Files, ChangeFileExt) {
  const struct {
    const char* Name;
    const char* Ext;
    const char* Result;
  } cases[] = {
      {"/opt/pictaro/pictaro", ".ini", "/opt/pictaro/pictaro.ini"},
      {"/opt/pictaro/pictaro.exe", ".ini", "/opt/pictaro/pictaro.ini"},
      {"/opt/pic.taro/pictaro", ".htm", "/opt/pic.taro/pictaro.htm"},
      {"x.cgi", ".cgi.gif", "x.cgi.gif"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeFileExt(c.Name, c.Ext), c.Result) << c.Name;
}

TEST(Files, PathPieces) {
  EXPECT_EQ(JoinPath("/a/b", "c"), "/a/b/c");
  EXPECT_EQ(JoinPath("/a/b/", "c"), "/a/b/c");
  EXPECT_EQ(JoinPath("/a/b/", "/c"), "/a/b/c");
  EXPECT_EQ(IncludeTrailingDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingDelimiter("/a/"), "/a");
  // The root keeps its slash, as without it the path would be empty.
  EXPECT_EQ(ExcludeTrailingDelimiter("/"), "/");
  EXPECT_EQ(ExtractFileName("/a/b/c.htm"), "c.htm");
  EXPECT_EQ(ExtractFilePath("/a/b/c.htm"), "/a/b/");
  EXPECT_EQ(ExtractFileName("c.htm"), "c.htm");
  EXPECT_EQ(ExtractFilePath("c.htm"), "");
}

TEST(Files, ExecutableDirHoldsTheTest) {
  const std::string dir = ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  EXPECT_TRUE(FileExists(ExecutablePath()));
  EXPECT_EQ(ExtractFilePath(ExecutablePath()), dir + "/");
}

TEST(Files, ListDirectoryLeavesOutHiddenAndSystemEntries) {
  TempDir dir;
  WriteBytes(dir / "Photo.JPG", "12345");
  WriteBytes(dir / ".hidden.jpg");
  mkdir((dir / "sub").c_str(), 0755);
  // Links are left out whether their target exists or not, so this one must not bring Photo.JPG
  // into the list a second time.
  ASSERT_EQ(symlink((dir / "Photo.JPG").c_str(), (dir / "link.jpg").c_str()), 0);
  ASSERT_EQ(symlink("/nowhere", (dir / "dangling.jpg").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.jpg").c_str(), 0644), 0);

  auto entries = ListDirectory(dir.Path());
  // A directory is read in no fixed order, so the entries are sorted before they are checked by
  // index.
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Photo.JPG");
  EXPECT_FALSE(entries[0].IsDir);
  EXPECT_EQ(entries[0].Size, 5u);
  EXPECT_EQ(entries[1].Name, "sub");
  EXPECT_TRUE(entries[1].IsDir);

  EXPECT_TRUE(ListDirectory(dir / "missing").empty());
  // The link's target is a plain file, yet the answer is false: the link itself is judged, as in
  // the listing.
  EXPECT_FALSE(FileExists(dir / "link.jpg"));
  EXPECT_TRUE(DirectoryExists(dir / "sub"));
  EXPECT_FALSE(DirectoryExists(dir / "Photo.JPG"));
}

TEST(Files, DeleteFileIfExists) {
  TempDir dir;
  WriteBytes(dir / "a");
  EXPECT_TRUE(DeleteFileIfExists(dir / "a"));
  EXPECT_FALSE(FileExists(dir / "a"));
  EXPECT_TRUE(DeleteFileIfExists(dir / "a"));  // missing is no error
  mkdir((dir / "sub").c_str(), 0755);
  EXPECT_FALSE(DeleteFileIfExists(dir / "sub"));
}

TEST(Files, RenameNeverReplaces) {
  TempDir dir;
  WriteBytes(dir / "from", "new");
  WriteBytes(dir / "to", "old");
  EXPECT_FALSE(RenameNoReplace(dir / "from", dir / "to"));
  // errno has to be checked before the next file call, which may overwrite it.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadBytes(dir / "to"), "old");
  EXPECT_EQ(ReadBytes(dir / "from"), "new");
  EXPECT_TRUE(RenameNoReplace(dir / "from", dir / "fresh"));
  EXPECT_EQ(ReadBytes(dir / "fresh"), "new");
  EXPECT_FALSE(FileExists(dir / "from"));
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  for (const bool durable : {false, true}) {
    ASSERT_TRUE(WriteFileAtomic(dir / "Project.dat", "first version", durable));
    ASSERT_TRUE(WriteFileAtomic(dir / "Project.dat", "second", durable));
    EXPECT_EQ(ReadBytes(dir / "Project.dat"), "second");
  }
  std::string bytes(3 << 20, 'x');
  ASSERT_TRUE(WriteFileAtomic(dir / "big", bytes));
  EXPECT_EQ(ReadBytes(dir / "big"), bytes);
  // Only the two files: no temporary file is left behind, hidden or not.
  int count = 0;
  // The folder is walked directly because ListDirectory skips hidden entries and would miss a
  // temporary file whose name starts with a dot.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++count;
  EXPECT_EQ(count, 2);
}

TEST(Files, FailedAtomicWriteKeepsThePreviousFile) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "Project.dat", "intact"));
  EXPECT_FALSE(WriteFileAtomic(dir / "missing/Project.dat", "x"));
  // A folder where the file should be: the rename fails, nothing is left.
  mkdir((dir / "taken").c_str(), 0755);
  WriteBytes(dir / "taken/inner");
  EXPECT_FALSE(WriteFileAtomic(dir / "taken", "x"));
  // A read-only folder, as a user for whom it is one.
  chmod(dir.Path().c_str(), 0555);
  // Permission bits do not stop root, so the write is tried as another user; the lambda returns
  // true when the write failed.
  EXPECT_TRUE(
      test::AsUnprivilegedUser([&] { return !WriteFileAtomic(dir / "Project.dat", "lost"); }));
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(ReadBytes(dir / "Project.dat"), "intact");
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++count;
  // Project.dat and taken; the iterator does not descend, so taken/inner is not counted.
  EXPECT_EQ(count, 2);
}

TEST(Files, ReplaceExistingFileNeverCreatesOne) {
  TempDir dir;
  WriteBytes(dir / "state", "old");
  std::string previous;
  ASSERT_TRUE(ReplaceExistingFile(dir / "state", "new", previous));
  EXPECT_EQ(previous, "old");
  EXPECT_EQ(ReadBytes(dir / "state"), "new");
  // Deleted by another program: it stays deleted.
  EXPECT_FALSE(ReplaceExistingFile(dir / "gone", "new", previous));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(test::EveryEntry(dir.Path()), std::vector<std::string>{"state"});
}

TEST(Files, ReadWholeFileHasACap) {
  TempDir dir;
  WriteBytes(dir / "f", std::string(100, 'a'));
  std::string out;
  EXPECT_TRUE(ReadWholeFile(dir / "f", out, 100));
  EXPECT_EQ(out.size(), 100u);
  // The cap is inclusive: 100 bytes fit a cap of 100, and a cap of 99 fails with EFBIG instead of
  // returning a shortened file.
  EXPECT_FALSE(ReadWholeFile(dir / "f", out, 99));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_FALSE(ReadWholeFile(dir / "missing", out));
  EXPECT_EQ(errno, ENOENT);
  // A named pipe in place of a file is refused at once, not waited on.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  EXPECT_FALSE(ReadWholeFile(dir / "fifo", out));
  EXPECT_FALSE(ReadWholeFile(dir.Path(), out));
}

TEST(Files, ReadFileTailReadsTheLastBytesOfAPlainFileOnly) {
  TempDir dir;
  WriteBytes(dir / "f", "first line\nlast line\n");
  std::string out;
  struct Case {
    std::size_t Max;
    const char* Tail;
  };
  // The file has 21 bytes, 11 in the first line and 10 in the last, so a maximum of 10 starts
  // exactly at "last line". A maximum above the size gives the whole file. Zero succeeds with an
  // empty result, which also shows that out is cleared of the previous case's bytes.
  for (const Case& c :
       {Case{10, "last line\n"}, Case{100, "first line\nlast line\n"}, Case{0, ""}}) {
    ASSERT_TRUE(ReadFileTail(dir / "f", c.Max, out)) << c.Max;
    EXPECT_EQ(out, c.Tail) << c.Max;
  }
  EXPECT_FALSE(ReadFileTail(dir / "missing", 10, out));
  EXPECT_EQ(errno, ENOENT);
  ASSERT_EQ(symlink((dir / "f").c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(ReadFileTail(dir / "link", 10, out));
  ASSERT_EQ(mkfifo((dir / "tailfifo").c_str(), 0644), 0);
  EXPECT_FALSE(ReadFileTail(dir / "tailfifo", 10, out));
  EXPECT_FALSE(ReadFileTail(dir.Path(), 10, out));
}

}  // namespace
}  // namespace pictaro::platform

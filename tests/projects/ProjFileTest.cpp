// SaveProject and LoadProject on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "projects/Proj.h"
#include "tests/FileBytes.h"
#include "tests/FileSizeLimit.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

using test::EveryEntry;
using test::FileSizeLimit;
using test::ReadBytes;
using test::TempDir;

// The message a call fails with, or "" when it succeeds.
template <class Call>
std::string ErrorOf(Call call) {
  // An exception of another type is not caught here and fails the test that made the call.
  try {
    call();
    return "";
  } catch (const Exception& error) {
    return error.Message();
  }
}

// Equal addresses give equal projects, so a test can build a second one to get the bytes it
// expects.
TProj SmallProject(const std::string& url) {
  TProj proj;
  proj.Links.AddUrl(url).JobId = "10000001";
  proj.MaxLevels = 3;
  return proj;
}

TEST(ProjFile, SaveThenLoad) {
  TempDir dir;
  const std::string path = dir / "Project.dat";
  SaveProject(SmallProject("http://host/"), path);
  // The file must hold exactly what WriteProject returns, with nothing added around it.
  EXPECT_EQ(ReadBytes(path), WriteProject(SmallProject("http://host/")));

  // Saving again replaces the file and leaves nothing else in the folder.
  TProj grown = SmallProject("http://host/");
  grown.Links.AddUrl("http://host/a.jpg").Level = 1;
  grown.CurrImages = 1;
  SaveProject(grown, path);
  EXPECT_EQ(EveryEntry(dir.Path()), std::vector<std::string>{"Project.dat"});

  // Loading and saving again must not change a byte, so comparing the written form covers the
  // properties without naming each one.
  const auto loaded = LoadProject(path);
  EXPECT_EQ(WriteProject(*loaded), WriteProject(grown));
  SaveProject(*loaded, path);
  EXPECT_EQ(ReadBytes(path), WriteProject(grown));
}

TEST(ProjFile, FilesThatCannotBeUsed) {
  TempDir dir;
  // The folder "gone" is never created, so both the save and the load have to fail on this path.
  const std::string missingFolder = dir / "gone/Project.dat";
  EXPECT_EQ(ErrorOf([&] { SaveProject(TProj{}, missingFolder); }),
            "Cannot create file " + missingFolder);
  EXPECT_EQ(ErrorOf([&] { LoadProject(missingFolder); }), "Cannot open file " + missingFolder);
  EXPECT_EQ(ErrorOf([&] { LoadProject(dir.Path()); }), "Cannot open file " + dir.Path());
  // A folder already has the name the save needs. The save must fail, and the listing below shows
  // that it leaves no temporary file behind.
  const std::string folderInTheWay = dir / "Busy.dat";
  ASSERT_EQ(mkdir(folderInTheWay.c_str(), 0700), 0);
  EXPECT_EQ(ErrorOf([&] { SaveProject(TProj{}, folderInTheWay); }),
            "Cannot create file " + folderInTheWay);
  EXPECT_EQ(EveryEntry(dir.Path()), std::vector<std::string>{"Busy.dat"});
}

TEST(ProjFile, LoadErrorsCarryTheStreamMessage) {
  TempDir dir;
  const std::string path = dir / "Project.dat";
  // The signature is right but nothing follows it, so the reader runs out of bytes. The second
  // file also has four bytes, but they are a different signature, which is reported as a wrong
  // format.
  ASSERT_TRUE(platform::WriteFileAtomic(path, "TPF0"));
  EXPECT_EQ(ErrorOf([&] { LoadProject(path); }), "Stream read error");
  ASSERT_TRUE(platform::WriteFileAtomic(path, "PK\x03\x04"));
  EXPECT_EQ(ErrorOf([&] { LoadProject(path); }), "Invalid stream format");
}

// A save that fails half-way leaves the previous Project.dat as it was, and no
// partial file beside it.
TEST(ProjFile, FailedSaveKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir / "Project.dat";
  SaveProject(SmallProject("http://host/"), path);
  const std::string before = ReadBytes(path);

  // The address alone takes 5000 bytes, far over the 1024 allowed below, so the write cannot
  // complete.
  const TProj larger = SmallProject("http://host/" + std::string(5000, 'p'));
  std::string error;
  {
    // The block confines the limit to the failing save; error is declared outside it so that the
    // message outlives the limit.
    FileSizeLimit limit(1024);
    error = ErrorOf([&] { SaveProject(larger, path); });
  }
  EXPECT_EQ(error, "Cannot create file " + path);
  // The old bytes must survive in full, so a save may not write into the existing file directly.
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(EveryEntry(dir.Path()), std::vector<std::string>{"Project.dat"});
}

}  // namespace
}  // namespace pictaro

/*
 * Checks how job and state files on disk are read, changed and named, without running the program
 * or a web site. A test that touches files makes its own temporary folder, sets up Folders on it
 * and calls Create before the first write. File texts are spelled out byte by byte and then go
 * through ReadJobFile, ReadState or ChangeState. The tables of cases reuse the single job id J, so
 * each case has to replace or delete what the one before it left.
 */
#include <gtest/gtest.h>

#include "outside/morvane/Jobs.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

namespace morvane {
namespace {

using pictaro::test::TempDir;
namespace platform = pictaro::platform;

// LocID holds the key of the address line under LOCATIONS, which is how the address is found.
// Referer is present but empty, and that still counts as written.
const char* const CompleteJob =
    "[LOCATIONS]\r\n10000002=http://h/a.jpg\r\n[SETTINGS]\r\nLocID=10000002\r\n"
    "Title=<Pictaro: p>\r\nLocalFile=a.jpg\r\nLocalFolder=/pics/\r\nReferer=\r\n"
    "UserAgent=Pictaro/1.1\r\n";

TEST(MorvaneJobs, TakesOnlyACompleteJobFileAndRefusesWhatNoWriterMakes) {
  TempDir dir;
  const Folders folders(dir.Path());
  folders.Create();
  using Kind = JobFile::Kind;
  // Incomplete means that a key or its location is still lacking, so the job may yet become whole.
  // Unreadable means that the content itself is refused. The long address, for example, has 9 +
  // 1100 = 1109 bytes, over the 1023 allowed.
  const struct {
    const char* What;
    std::string Text;
    Kind Expected;
  } cases[] = {
      {"all seven keys, Referer empty", CompleteJob, Kind::Complete},
      {"no file", "", Kind::Incomplete},
      {"UserAgent not yet written",
       "[LOCATIONS]\r\n10000002=http://h/a.jpg\r\n[SETTINGS]\r\nLocID=10000002\r\n"
       "Title=t\r\nLocalFile=a.jpg\r\nLocalFolder=/pics/\r\nReferer=\r\n",
       Kind::Incomplete},
      {"LocID names no location",
       "[LOCATIONS]\r\n10000003=http://h/a.jpg\r\n[SETTINGS]\r\nLocID=10000002\r\n"
       "Title=t\r\nLocalFile=a.jpg\r\nLocalFolder=/pics/\r\nReferer=\r\nUserAgent=u\r\n",
       Kind::Incomplete},
      {"keys in any case, blanks around",
       "[locations]\r\n10000002 = http://h/a.jpg\r\n[settings]\r\nlocid=10000002\r\n"
       "TITLE=t\r\nlocalfile=a.jpg\r\nLOCALFOLDER=/pics/\r\nreferer=\r\nuseragent=u\r\n",
       Kind::Complete},
      {"comments and blank lines", "; written by hand\n\n  \t\r\n" + std::string(CompleteJob),
       Kind::Complete},
      {"a NUL byte", std::string("\0", 1) + CompleteJob, Kind::Unreadable},
      {"a carriage return inside a value",
       "[LOCATIONS]\r\n10000002=http://h/a.jpg\r\n[SETTINGS]\r\nLocID=10000002\r\nTitle=t\r\n"
       "LocalFile=a.jpg\r\nLocalFolder=/pics/\r\nReferer=http://h/\rX-Injected: 1\r\n"
       "UserAgent=u\r\n",
       Kind::Unreadable},
      {"a line that is no setting", std::string(CompleteJob) + "GIF89a\r\n", Kind::Unreadable},
      {"an address longer than 1023 bytes",
       "[LOCATIONS]\r\n10000002=http://h/" + std::string(1100, 'a') +
           "\r\n[SETTINGS]\r\nLocID=10000002\r\nTitle=t\r\nLocalFile=a.jpg\r\n"
           "LocalFolder=/pics/\r\nReferer=\r\nUserAgent=u\r\n",
       Kind::Unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The case with empty text writes no file, so without this delete it would read the previous
    // case's complete job.
    platform::DeleteFileIfExists(folders.JobFile("J"));
    if (!c.Text.empty()) {
      ASSERT_TRUE(platform::WriteFileAtomic(folders.JobFile("J"), c.Text));
    }
    const JobFile file = ReadJobFile(folders, "J");
    ASSERT_EQ(file.Status, c.Expected);
    // An error text comes with Unreadable alone; an incomplete job reports none.
    EXPECT_EQ(file.Error.empty(), c.Expected != Kind::Unreadable);
    // The complete cases all spell the same job, so one set of expected values serves them,
    // whatever the case of their keys.
    if (c.Expected != Kind::Complete) continue;
    EXPECT_EQ(file.Task.Url, "http://h/a.jpg");
    EXPECT_EQ(file.Task.LocalFile, "a.jpg");
    EXPECT_EQ(file.Task.LocalFolder, "/pics/");
    EXPECT_EQ(file.Task.Referer, "");
  }
}

TEST(MorvaneJobs, ReadsTheStateAfreshEachTime) {
  TempDir dir;
  const Folders folders(dir.Path());
  folders.Create();
  const struct {
    const char* Text;
    int State;
  } cases[] = {
      {"[STATE]\r\nState=2\r\n", 2},        {"[state]\r\nstate = 3\r\n", 3},
      {"[STATE]\r\nState=0x7\r\n", 7},      {"[STATE]\r\nState=abc\r\n", StateNone},
      {"[STATE]\r\nState=\r\n", StateNone}, {"[OTHER]\r\nState=2\r\n", StateNone},
  };
  // The same file is rewritten for each case, so a remembered state would show at once: the second
  // case would still give 2 instead of 3.
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::WriteFileAtomic(folders.StateFile("J"), c.Text));
    EXPECT_EQ(ReadState(folders, "J").State, c.State) << c.Text;
  }
  EXPECT_EQ(ReadState(folders, "missing").State, StateNone);
}

// A change is made only on the file as it is at that instant: never on a
// deleted one, never over a state that may not be replaced.
TEST(MorvaneJobs, ChangesTheStateOnlyOfAFileThatIsStillThere) {
  TempDir dir;
  const Folders folders(dir.Path());
  folders.Create();
  const std::string path = folders.StateFile("J");
  ASSERT_TRUE(platform::WriteFileAtomic(path, "[STATE]\r\nState=2\r\nNote=kept\r\n"));
  // The braces list the states that may be replaced. The file holds 2, which is StateQueued, so
  // the change is made.
  EXPECT_EQ(ChangeState(folders, "J", StateFetching, {StateQueued}), StateChange::Made);
  const std::string validator = "\"abc\"";
  // Fetching may replace itself when listed, which lets the validator be stored without moving the
  // job on.
  EXPECT_EQ(ChangeState(folders, "J", StateFetching, {StateFetching}, &validator),
            StateChange::Made);
  EXPECT_EQ(ReadState(folders, "J").IfRange, validator);
  EXPECT_EQ(ChangeState(folders, "J", StateDone, {StateFetching}), StateChange::Made);
  // The change to done passed no validator, yet the stored one stays, as does the unrelated Note
  // line.
  EXPECT_EQ(pictaro::test::ReadBytes(path),
            "[STATE]\r\nState=8\r\nNote=kept\r\n[RESUME]\r\nIfRange=\"abc\"\r\n");
  // A cancel is never undone; a finished job is not cancelled.
  EXPECT_EQ(ChangeState(folders, "J", StateCancelled, {StateQueued, StateFetching}),
            StateChange::Refused);
  EXPECT_EQ(ReadState(folders, "J").State, StateDone);
  // A withdrawn job's state file is never made again.
  platform::DeleteFileIfExists(path);
  EXPECT_EQ(ChangeState(folders, "J", StateDone, {StateFetching}), StateChange::Gone);
  // An empty folder also shows that the refused change left no temporary file.
  EXPECT_EQ(pictaro::test::EveryEntry(folders.State), std::vector<std::string>{});
}

// The program that submits jobs reads the same file with the profile-string
// routines: both must see the same number.
TEST(MorvaneJobs, StateIsReadAsTheProfileRoutinesReadIntegers) {
  TempDir dir;
  const Folders folders(dir.Path());
  folders.Create();
  // No expected numbers are listed: the profile routine supplies them, with StateNone as its
  // default so that text without a number agrees too.
  for (const char* text : {"8", " 8 ", "+8", "-5", "+-5", "-+5", "++5", "0x7", "0X1f", "0x", "0x-1",
                           "0xFFFFFFFF", "2147483648", "abc", "7.5", "1 2", ""}) {
    ASSERT_TRUE(platform::WriteFileAtomic(folders.StateFile("J"),
                                          std::string("[STATE]\r\nState=") + text + "\r\n"));
    EXPECT_EQ(ReadState(folders, "J").State,
              platform::IniFile(folders.StateFile("J")).ReadInteger("STATE", "State", StateNone))
        << '"' << text << '"';
  }
}

TEST(MorvaneJobs, JobIdsNameNothingButTheirOwnFiles) {
  for (const char* name : {"10000001.nmj", "job_1-a.nmj"})
    EXPECT_FALSE(JobIdOfFileName(name, ".nmj").empty()) << name;
  // An empty id is the refusal. A name such as ../x.nmj must not pass, since an id becomes part of
  // file paths.
  for (const char* name :
       {".nmj", "x.nmc", ".10000001.nmj.Ab12Cd", "a b.nmj", "../x.nmj", "10000001.nmj.tmp"})
    EXPECT_EQ(JobIdOfFileName(name, ".nmj"), "") << name;
}

}  // namespace
}  // namespace morvane

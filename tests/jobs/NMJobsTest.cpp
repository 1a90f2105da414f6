/*
 * Checks the job functions against real files and a registry kept in temporary folders. The
 * fixture points the XDG variables at new folders, lays out an installed download manager and
 * registers it under App Paths; the tests then submit, read or delete jobs and compare what is
 * left on disk. Identifiers come from a counter in that registry and a job takes two of them, so
 * the numbers a test expects depend on how many it has taken before. Failures arrive as
 * exceptions, and the tests compare their messages as text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "jobs/JobLog.h"
#include "jobs/JobQueue.h"
#include "jobs/NMJobs.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

using platform::Hive;

// By Windows convention the default value of such a key is the full path of the program. The tests
// rewrite it to move the installation or take it away.
constexpr const char* AppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe";
constexpr const char* PictaroKey = "Software\\Zelmor\\Pictaro";
// Compared with the exception's whole message, so a change of wording has to be made here and in
// the code that throws it.
const std::string NotInstalled =
    "This program requires Net Morvane 3.0 or higher.\nPlease download it from " +
    std::string(PICTARO_NM_WEB_ADDRESS);

// A failed read is recorded with the path and the test goes on. ASSERT_TRUE cannot be used here
// because it returns without a value.
std::string Load(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  return bytes;
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller's next line runs. An existing file is replaced; the folder has to exist.
void Store(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Turns the outcome of a call into text, so one EXPECT_EQ can serve table rows that succeed and
// rows that fail. Exceptions of other types pass through and fail the test.
template <typename Call>
std::string ErrorOf(Call&& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no exception";
}

// A fresh registry and an installed download manager in folders of the test.
class NMJobs : public testing::Test {
 protected:
  // The variables are set first, so that the registry write at the end lands in this test's own
  // folder.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", FRuntime.Path().c_str(), 1);
    // Submit does not create these folders: without Data/Jobs or Data/State it fails.
    for (const char* folder : {"Data/Jobs", "Data/State", "Data/Partial"}) {
      std::filesystem::create_directories(FNm / folder);
    }
    // The program is a script that leaves a file beside itself when it runs. The shell expands $0
    // to the script's path, so the file is FExe with ".started" added.
    Store(FExe, "#!/bin/sh\ntouch \"$0.started\"\n");
    // A file made through ofstream has no execute permission, and StartNM has to run this one.
    chmod(FExe.c_str(), 0755);
    platform::RegWriteString(Hive::LocalMachine, AppPathsKey, "", FExe);
  }
  // Keeps code that runs later in this process from using the folders of a finished test.
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_RUNTIME_DIR");
  }

  test::TempDir FConfig;
  test::TempDir FRuntime;
  test::TempDir FNm;
  // Built from FNm, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  const std::string FExe = FNm / "morvane";
};

TEST_F(NMJobs, FindsTheInstallationThroughAppPathsThenInstallDir1) {
  test::TempDir other;
  Store(other / "morvane", "");
  // AppPath is the path of a program, while InstallDir is a folder to which the program's name is
  // added. The first is used when it names a plain file; a missing file or a folder passes the
  // search on to the second.
  const struct {
    const char* Name;
    std::string AppPath;
    std::string InstallDir;
    std::string Expected;
  } cases[] = {
      {"App Paths", FExe, other.Path(), FExe},
      {"App Paths names a missing file", FNm / "gone", other.Path(), other / "morvane"},
      {"App Paths empty", "", other.Path(), other / "morvane"},
      {"App Paths a folder", FNm.Path(), other.Path(), other / "morvane"},
      {"InstallDir1 without the program", FNm / "gone", FNm / "Data", NotInstalled},
  };
  for (const auto& c : cases) {
    platform::RegWriteString(Hive::LocalMachine, AppPathsKey, "", c.AppPath);
    platform::RegWriteString(Hive::CurrentUser, "SOFTWARE\\Net Morvane", "InstallDir1",
                             c.InstallDir);
    // When GetNMExePath throws, the inner comparison is not reached and the outer one checks the
    // message. When it returns, the inner one checks the path and the outer one sees "no
    // exception".
    EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(GetNMExePath(), c.Expected) << c.Name; }),
              c.Expected == NotInstalled ? NotInstalled : "no exception")
        << c.Name;
  }
  // The last row left App Paths naming a missing file, so it is restored before the folders are
  // checked. They are derived from the program's folder and end in '/'.
  platform::RegWriteString(Hive::LocalMachine, AppPathsKey, "", FExe);
  EXPECT_EQ(GetNMDir(), FNm.Path() + "/");
  EXPECT_EQ(GetJobsDir(), FNm.Path() + "/Data/Jobs/");
  EXPECT_EQ(GetStateDir(), FNm.Path() + "/Data/State/");
  EXPECT_EQ(GetPartialDir(), FNm.Path() + "/Data/Partial/");
}

TEST_F(NMJobs, TheInstallationIsLookedUpAgainOnceTheProgramIsGone) {
  test::TempDir other;
  Store(other / "morvane", "");
  platform::RegWriteString(Hive::CurrentUser, "SOFTWARE\\Net Morvane", "InstallDir1", other.Path());
  // This lookup has to succeed through App Paths first, so that a path remembered from it is out
  // of date once the file is removed.
  EXPECT_EQ(GetNMExePath(), FExe);
  // No registry change: the program named by App Paths is removed.
  std::filesystem::remove(FExe);
  EXPECT_EQ(GetNMExePath(), other / "morvane");
}

TEST_F(NMJobs, WithoutAnInstallationEveryFolderUserFailsButCreateDoesNot) {
  platform::RegWriteString(Hive::LocalMachine, AppPathsKey, "", "");
  EXPECT_EQ(ErrorOf([] { GetNMExePath(); }), NotInstalled);
  EXPECT_EQ(ErrorOf([] { GetJobsDir(); }), NotInstalled);
  EXPECT_EQ(ErrorOf([] { GetJobState("10000001"); }), NotInstalled);
  EXPECT_EQ(ErrorOf([] { DeleteJob("10000001"); }), NotInstalled);
  // Creating a job takes identifiers from the registry and needs no folder, so it stands outside
  // ErrorOf: an exception here would fail the test. The folders are looked up in Submit.
  TNMJob job("P");
  EXPECT_EQ(ErrorOf([&] { job.Submit(); }), NotInstalled);
}

TEST_F(NMJobs, IdentifiersFollowTheStoredCounter) {
  // The identifier is the stored number plus one, as eight upper-case hexadecimal digits: 10 gives
  // 0000000B. The count is unsigned, so 7FFFFFFF goes on to 80000000, and FFFFFFFF wraps to
  // 00000000. A value of the wrong type counts as no value, and numbering starts at 10000001.
  const struct {
    const char* Name;
    void (*Store)();
    const char* Expected;
  } cases[] = {
      {"fresh", [] {}, "10000001"},
      {"a string", [] { platform::RegWriteString(Hive::CurrentUser, PictaroKey, "NextID", "5"); },
       "10000001"},
      {"7FFFFFFF",
       [] { platform::RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 0x7FFFFFFF); },
       "80000000"},
      {"FFFFFFFF",
       [] { platform::RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 0xFFFFFFFF); },
       "00000000"},
      {"0000000A", [] { platform::RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 10); },
       "0000000B"},
  };
  for (const auto& c : cases) {
    // Removing the hive also has to end the run of identifiers reserved by the previous row.
    // Otherwise the second row would get 10000002 instead of 10000001.
    std::filesystem::remove(platform::RegistryHivePath(Hive::CurrentUser));
    c.Store();
    EXPECT_EQ(NewJobId(), c.Expected) << c.Name;
    // The counter holds the last identifier reserved.
    const auto stored = platform::RegReadDword(Hive::CurrentUser, PictaroKey, "NextID");
    EXPECT_EQ(stored.Status, platform::RegStatus::Ok) << c.Name;
    // One identifier is returned and JobIdsReservedAhead more are kept for later calls, so the
    // fresh row stores 10000001 plus that number.
    EXPECT_EQ(stored.Value,
              static_cast<std::uint32_t>(std::stoul(c.Expected, nullptr, 16) + JobIdsReservedAhead))
        << c.Name;
  }
}

// The identifiers reserved are handed out in order without writing the
// counter again; another value written meanwhile (the download manager's
// registration) leaves the run without a gap, and a counter set by hand is
// followed at once.
TEST_F(NMJobs, ReservedIdentifiersFollowEachOtherUntilTheCounterIsSet) {
  const std::string hive = platform::RegistryHivePath(Hive::CurrentUser);
  EXPECT_EQ(NewJobId(), "10000001");
  const auto written = platform::VersionOf(hive);
  // Three jobs take six identifiers, 10000002 to 10000007, and the last of them is the third job's
  // location. The next single one is therefore 10000008.
  EXPECT_EQ(TJobIds(3).LocationId(2), "10000007");
  EXPECT_EQ(NewJobId(), "10000008");
  EXPECT_TRUE(platform::VersionOf(hive) == written) << "the counter was written again";

  platform::RegWriteString(Hive::CurrentUser, "SOFTWARE\\Net Morvane", "InstallDir1", "/nm");
  EXPECT_EQ(NewJobId(), "10000009");
  // All that was reserved, and more, taken in one batch.
  const TJobIds many(JobIdsReservedAhead);
  // With two identifiers for a job, the batch runs from 1000000A up to 10000809. That is 0x800
  // identifiers, twice JobIdsReservedAhead, so the reserve cannot cover it and the counter has to
  // be moved on.
  EXPECT_EQ(many.JobId(0), "1000000A");
  EXPECT_EQ(NewJobId(), "1000080A");

  // Identifiers reserved from the old counter are still in hand at this point and have to be
  // dropped.
  platform::RegWriteDword(Hive::CurrentUser, PictaroKey, "NextID", 0x30000000);
  EXPECT_EQ(NewJobId(), "30000001");
}

TEST_F(NMJobs, APageJobWritesTheseBytes) {
  TNMJob page("Cats");
  EXPECT_EQ(page.JobId, "10000001");
  EXPECT_EQ(page.Title, "<Pictaro: Cats>");
  EXPECT_EQ(page.LocalFile, "10000001.htm");
  EXPECT_EQ(page.UserAgent, "Pictaro/1.1");
  // Joined into one string, so a single comparison shows that the three fields start out empty.
  EXPECT_EQ(page.Url + page.LocalFolder + page.Referer, "");
  page.Url = "http://cats.example/index.html";
  page.LocalFolder = "/home/u/Cats/Temp/";
  page.Submit();
  EXPECT_EQ(Load(FNm / "Data/State/10000001.nmc"), "[STATE]\r\nState=2\r\n");
  // The order of the keys matters as well as their values: UserAgent comes last, so a file that
  // lacks it can be told from a finished one.
  EXPECT_EQ(Load(FNm / "Data/Jobs/10000001.nmj"),
            "[LOCATIONS]\r\n"
            "10000002=http://cats.example/index.html\r\n"
            "[SETTINGS]\r\n"
            "LocID=10000002\r\n"
            "Title=<Pictaro: Cats>\r\n"
            "LocalFile=10000001.htm\r\n"
            "LocalFolder=/home/u/Cats/Temp/\r\n"
            "Referer=\r\n"
            "UserAgent=Pictaro/1.1\r\n");
  // The first job used 10000001 for itself and 10000002 for its location.
  EXPECT_EQ(TNMJob("Cats").JobId, "10000003");
}

TEST_F(NMJobs, AJobFileCutAfterAnyKeyIsNeverTakenAsWritten) {
  TNMJob page("Cats");
  page.Url = "http://cats.example/index.html";
  page.LocalFolder = "/home/u/Cats/Temp/";
  page.Submit();
  const std::string jobFile = FNm / "Data/Jobs/10000001.nmj";
  const std::string whole = Load(jobFile);
  // The same queue object first answers true and then has to answer false for the same job, so it
  // may not rely on its earlier answer.
  TNMJobQueue queue;
  EXPECT_TRUE(queue.IsWritten(page.JobId));
  // Every shorter file a writer of whole keys could leave: cut after each line.
  for (std::size_t end = whole.find('\n'); end + 1 < whole.size();
       end = whole.find('\n', end + 1)) {
    SCOPED_TRACE(whole.substr(0, end + 1));
    Store(jobFile, whole.substr(0, end + 1));
    EXPECT_FALSE(queue.IsWritten(page.JobId));
  }
}

TEST_F(NMJobs, AMissingJobsFolderFailsSubmitAndLeavesTheStateFile) {
  std::filesystem::remove(FNm / "Data/Jobs");
  TNMJob job("P");
  // The state file is written before the job file, so it is already there when the job file fails.
  EXPECT_EQ(ErrorOf([&] { job.Submit(); }), "Unable to write to " + FNm / "Data/Jobs/10000001.nmj");
  EXPECT_TRUE(platform::FileExists(FNm / "Data/State/10000001.nmc"));
  std::filesystem::remove_all(FNm / "Data/State");
  // Both folders are gone now, and the message names the state file because it is tried first. The
  // number is 10000003 because the job above took two identifiers.
  EXPECT_EQ(ErrorOf([] { TNMJob("P").Submit(); }),
            "Unable to write to " + FNm / "Data/State/10000003.nmc");
}

// A value the download manager would read cut (over 1023 bytes) or not at all
// (a line break, a NUL byte) fails the Submit before any file is written.
TEST_F(NMJobs, AValueThatCannotBeReadBackWholeWritesNoJob) {
  const std::string longest(1023 - 7, 'u');
  // The pointer to a member lets one loop put the value into whichever field the row names. The
  // URL with a NUL byte is built with its length, 16, since a plain literal would end at the NUL.
  // The one with a line break would otherwise add a LocalFolder line of its own to the job file.
  const struct {
    const char* What;
    std::string TNMJob::*Field;
    std::string Value;
    bool Fits;
  } cases[] = {
      {"URL of 1023 bytes", &TNMJob::Url, "http://" + longest, true},
      {"URL of 1024 bytes", &TNMJob::Url, "http://" + longest + "u", false},
      {"URL of 1134 bytes", &TNMJob::Url, "http://" + std::string(1127, 'u'), false},
      {"URL with a NUL byte", &TNMJob::Url, std::string("http://h/a\0b.jpg", 16), false},
      {"URL with a line break", &TNMJob::Url, "http://h/a\nLocalFolder=/etc/", false},
      {"long file name", &TNMJob::LocalFile, std::string(1100, 'f'), false},
      {"long folder", &TNMJob::LocalFolder, "/" + std::string(1100, 'd') + "/", false},
      {"long title", &TNMJob::Title, std::string(1100, 't'), false},
      {"referer with a CR", &TNMJob::Referer, "http://h/\r", false},
  };
  for (const auto& c : cases) {
    TNMJob job("P");
    job.Url = "http://h/a.jpg";
    job.LocalFolder = "/pictures/";
    job.*c.Field = c.Value;
    const std::string jobFile = FNm / ("Data/Jobs/" + job.JobId + ".nmj");
    const std::string stateFile = FNm / ("Data/State/" + job.JobId + ".nmc");
    EXPECT_EQ(ErrorOf([&] { job.Submit(); }),
              c.Fits ? "no exception" : "Unable to write to " + jobFile)
        << c.What;
    EXPECT_EQ(platform::FileExists(jobFile), c.Fits) << c.What;
    // Submit writes the state file first, so its absence shows that the values are checked before
    // anything is written.
    EXPECT_EQ(platform::FileExists(stateFile), c.Fits) << c.What;
    if (c.Fits) {
      // Read back by way of LocID, to show that a value of exactly 1023 bytes returns whole.
      const platform::IniFile written(jobFile);
      const std::string locId = written.ReadString("SETTINGS", "LocID", "");
      EXPECT_EQ(written.ReadString("LOCATIONS", locId, ""), c.Value) << c.What;
    }
  }
}

TEST_F(NMJobs, ACounterThatCannotBeWrittenCreatesNoJob) {
  std::filesystem::remove_all(platform::RegistryDir());
  // With a plain file in place of the folder no hive can be created in it, whatever rights the
  // user running the test has.
  Store(platform::RegistryDir(), "a file where the folder belongs");
  EXPECT_EQ(ErrorOf([] { TNMJob("P"); }), "Failed to set data for 'NextID'");
}

TEST_F(NMJobs, JobStateReadsTheStateFile) {
  // 100 is the answer when there is no file or no number to read. Hexadecimal numbers, other
  // letter case, spaces around '=' and bare line feeds are accepted.
  const struct {
    const char* Content;
    int Expected;
  } cases[] = {
      {nullptr, 100},
      {"[STATE]\r\nState=2\r\n", 2},
      {"[STATE]\r\nState=0x7\r\n", 7},
      {"[state]\nSTATE = 8\n", 8},
      {"[STATE]\r\nState=abc\r\n", 100},
      {"[STATE]\r\n", 100},
      {"\x01\x02garbage", 100},
  };
  for (const auto& c : cases) {
    const std::string stateFile = FNm / "Data/State/10000001.nmc";
    // Clears the file of the previous row, so that the row without content really has none.
    std::filesystem::remove(stateFile);
    if (c.Content) Store(stateFile, c.Content);
    EXPECT_EQ(GetJobState("10000001"), c.Expected) << (c.Content ? c.Content : "no file");
  }
}

TEST_F(NMJobs, AFailedJobsReasonIsTheLastLineOfItsLog) {
  const std::string log = FNm / "Data/State/10000001.nml";
  EXPECT_EQ(GetJobFailureReason("10000001"), "");  // no log
  Store(log,
        "2026-12-15 10:00:01 failed http://h/a (HTTP 0, 0 bytes, 0.00 s): Connection refused\n"
        "2026-12-15 10:05:01 failed http://h/a (HTTP 404, 0 bytes, 0.01 s): 404 Not Found\n\n");
  // The blank line at the end is skipped, and the reason is what follows the bracketed figures of
  // the last line with text.
  EXPECT_EQ(GetJobFailureReason("10000001"), "404 Not Found");
  // A line longer than what is read has lost its first fields: no reason.
  Store(log, "2026-12-15 10:00:01 failed http://h/" + std::string(JobLogTailMax, 'a') +
                 " (HTTP 404, 0 bytes, 0.01 s): 404 Not Found\n");
  EXPECT_EQ(GetJobFailureReason("10000001"), "");
  // Only a plain file of a valid identifier is read.
  std::filesystem::remove(log);
  std::filesystem::create_symlink(FNm / "elsewhere.nml", log);
  // The linked file ends in a reason, so an empty answer shows that the link itself was refused.
  Store(FNm / "elsewhere.nml", "2026-12-15 10:00:01 failed - (not fetched): planted\n");
  EXPECT_EQ(GetJobFailureReason("10000001"), "");
  EXPECT_EQ(GetJobFailureReason("../elsewhere"), "");
}

TEST_F(NMJobs, AJobsTargetIsWhatItsJobFileSays) {
  TNMJob job("P");
  job.Url = "http://host/a.jpg";
  job.LocalFile = "a.jpg";
  job.LocalFolder = "/pictures/";
  job.Submit();
  const auto target = GetJobTarget(job.JobId);
  // Has to stop the test, since the next lines dereference the result.
  ASSERT_TRUE(target);
  EXPECT_EQ(target->LocalFile, "a.jpg");
  EXPECT_EQ(target->LocalFolder, "/pictures/");
  Store(FNm / "Data/Jobs/10000009.nmj", "[SETTINGS]\r\nLocalFile=a.jpg\r\n");
  EXPECT_FALSE(GetJobTarget("10000009"));  // no folder
  DeleteJob(job.JobId);
  EXPECT_FALSE(GetJobTarget(job.JobId));
}

TEST_F(NMJobs, DeleteJobRemovesTheFourFilesAndNothingElse) {
  // Deleting a job that has no files is not an error.
  DeleteJob("10000001");
  const char* files[] = {"Data/Jobs/10000001.nmj", "Data/State/10000001.nmc",
                         "Data/State/10000001.nml", "Data/Partial/10000001.nmp"};
  for (const char* file : files) Store(FNm / file, "x");
  // A neighbouring job's file, which has to survive the deletion.
  Store(FNm / "Data/State/10000002.nmc", "x");
  DeleteJob("10000001");
  for (const char* file : files) EXPECT_FALSE(std::filesystem::exists(FNm / file)) << file;
  EXPECT_TRUE(platform::FileExists(FNm / "Data/State/10000002.nmc"));
}

TEST_F(NMJobs, IdentifiersThatAreNotEightLettersAndDigitsNameNoFile) {
  // Taken as part of a path under Data/State, "../victim" would lead to this file, and "1000001",
  // one character short, to the next. Both hold state 7, so an answer of 100 shows that neither
  // was read.
  Store(FNm / "Data/victim.nmc", "[STATE]\r\nState=7\r\n");
  Store(FNm / "Data/State/1000001.nmc", "[STATE]\r\nState=7\r\n");
  for (const char* id : {"../victim", "1000001"}) {
    EXPECT_EQ(GetJobState(id), 100) << id;
    DeleteJob(id);
  }
  EXPECT_TRUE(platform::FileExists(FNm / "Data/victim.nmc"));
  EXPECT_TRUE(platform::FileExists(FNm / "Data/State/1000001.nmc"));
  TNMJob job("P");
  job.JobId = "1000001";
  EXPECT_EQ(ErrorOf([&] { job.Submit(); }), "Unable to write to " + FNm / "Data/State/1000001.nmc");
}

TEST_F(NMJobs, StatusTellsRunningNotRunningAndNotInstalled) {
  {
    // The window class exists for as long as this object does. Leaving the block takes it away,
    // and the status changes.
    platform::WindowClassHolder window(NMWindowClass);
    EXPECT_EQ(GetNMStatus(), TNMStatus::nmRunning);
  }
  EXPECT_EQ(GetNMStatus(), TNMStatus::nmNotRunning);

  StartNM();
  const std::string started = FExe + ".started";
  // The script runs in a process of its own, so its file may appear some time after StartNM
  // returns. The wait ends after 20 seconds at the latest.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!platform::FileExists(started) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(platform::FileExists(started));

  platform::RegWriteString(Hive::LocalMachine, AppPathsKey, "", "");
  EXPECT_EQ(GetNMStatus(), TNMStatus::nmNotInstalled);
  EXPECT_EQ(ErrorOf([] { StartNM(); }), NotInstalled);
}

// Two processes take identifiers at the same time, forked off a process that
// holds identifiers reserved: neither hands out the parent's.
TEST_F(NMJobs, TwoProcessesNeverGetTheSameIdentifier) {
  constexpr int PerProcess = 1000;
  // Leaves reserved identifiers in this process's memory, which fork copies into both children.
  const std::string parents = NewJobId();
  // The pipe is a starting gate: both children block in read until the parent closes the writing
  // end, and then begin together.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      // The child's own copy of the writing end would keep its read from ever seeing the end of
      // the pipe.
      close(go[1]);
      char ignored;
      // The end of the pipe gives 0, which is the signal to start; a negative result is a real
      // error.
      if (read(go[0], &ignored, 1) < 0) _exit(2);
      std::ofstream out(FNm / ("ids" + std::to_string(i)));
      try {
        for (int n = 0; n < PerProcess; ++n) out << NewJobId() << '\n';
      } catch (...) {
        // _exit leaves without unwinding, so the child runs neither the rest of the test nor the
        // destructors of objects it shares with the parent.
        _exit(1);
      }
      // _exit flushes no C++ stream, so the file is closed by hand, and the exit code below then
      // covers a failed write too.
      out.close();
      _exit(out ? 0 : 1);
    }
  }
  close(go[0]);
  close(go[1]);
  std::set<std::string> ids;
  for (int i = 0; i < 2; ++i) {
    int status = -1;
    waitpid(children[i], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream lines(Load(FNm / ("ids" + std::to_string(i))));
    for (std::string id; std::getline(lines, id);) ids.insert(id);
  }
  // A set keeps one copy of equal strings, so 2000 entries mean that no identifier was handed out
  // twice.
  EXPECT_EQ(ids.size(), 2u * PerProcess);
  EXPECT_EQ(ids.count(parents), 0u);
  // Each process reserved identifiers ahead: the next one is beyond them all.
  const std::string next = NewJobId();
  EXPECT_EQ(ids.count(next), 0u);
  // The strings have equal length and upper-case digits, so comparing them as text orders them as
  // numbers.
  EXPECT_GT(next, *ids.rbegin());
}

}  // namespace
}  // namespace pictaro

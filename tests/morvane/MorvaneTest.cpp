// The download manager run as a program, against a web site on 127.0.0.1.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jobs/NMJobs.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "tests/FileBytes.h"
#include "tests/HiveLockHolder.h"
#include "tests/morvane/Harness.h"

namespace morvane::test {
namespace {

namespace platform = pictaro::platform;
using namespace std::chrono_literals;

const std::vector<std::string> QuickOptions = {"--stall-seconds",  "1", "--connect-timeout", "2",
                                               "--rescan-seconds", "1"};
// For transfers of slowly served files that must run to their end: on a busy
// machine (a parallel build, the sanitizers) a second without data can happen.
const std::vector<std::string> PatientOptions = {"--stall-seconds",  "30", "--connect-timeout", "2",
                                                 "--rescan-seconds", "1"};

std::string Read(const std::string& path) {
  std::string bytes;
  return platform::ReadWholeFile(path, bytes) ? bytes : std::string("(unreadable)");
}

void Write(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(platform::WriteFileAtomic(path, bytes)) << path;
}

// Compares file contents without printing megabytes on a mismatch.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  return ::testing::AssertionFailure()
         << actual.size() << " bytes instead of " << expected.size() << ", first difference at "
         << (diff.first - actual.begin()) << ": " << actual.substr(0, 40);
}

uint64_t SizeOf(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

TEST(Morvane, FetchesDeliversOrFailsEachJob) {
  Site site;
  Morvane nm;
  nm.Start({"--stall-seconds", "1", "--connect-timeout", "2", "--max-size", "1048576"});
  const std::string pic = Bytes(100000, 'p');
  const std::string page = "<html><a href=\"pic.jpg\">x</a></html>";
  const struct {
    const char* What;
    std::string Url;
    std::string LocalFile;
    int State;
    std::string Delivered;  // "{id}" stands for the job id
    std::string Body;
  } cases[] = {
      {"page", site.Url("/page.htm"), "page.htm", 8, "page.htm", page},
      {"picture", site.Url("/pic.jpg"), "pic.jpg", 8, "pic.jpg", pic},
      {"not found", site.Url("/missing"), "m.jpg", 7, "", ""},
      {"redirect chain", site.Url("/r1"), "chain.jpg", 8, "chain.jpg", pic},
      {"endless redirects", site.Url("/loop"), "loop.jpg", 7, "", ""},
      {"redirect to file:", site.Url("/tofile"), "passwd", 7, "", ""},
      {"redirect to ftp:", site.Url("/toftp"), "ftp.jpg", 7, "", ""},
      {"ftp address", "ftp://127.0.0.1/x.jpg", "x.jpg", 7, "", ""},
      {"file address", "file:///etc/passwd", "passwd", 7, "", ""},
      {"nobody listening", "http://127.0.0.1:1/x.jpg", "x.jpg", 7, "", ""},
      {"stalled server", site.Url("/stall"), "stall.jpg", 7, "", ""},
      {"body cut midway", site.Url("/cut"), "cut.jpg", 7, "", ""},
      {"over the size cap", site.Url("/big"), "big.jpg", 7, "", ""},
      {"parent components", site.Url("/pic.jpg"), "../../x.jpg", 8, "x.jpg", pic},
      {"sub-folder", site.Url("/pic.jpg"), "a/b.jpg", 8, "b.jpg", pic},
      {"backslash", site.Url("/pic.jpg"), "a\\..\\c.jpg", 8, "c.jpg", pic},
      {"dot-dot name", site.Url("/pic.jpg"), "..", 8, "{id}.jpg", pic},
      {"empty name", site.Url("/pic.jpg"), "", 8, "{id}.jpg", pic},
      {"control bytes", site.Url("/pic.jpg"), "x\x01.jpg", 7, "", ""},
  };
  std::vector<std::pair<std::string, std::string>> jobs;  // id, folder
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string folder = nm.Folder("out/" + std::to_string(i) + "/deep");
    JobSpec job{cases[i].Url, cases[i].LocalFile, folder, "http://127.0.0.1/ref"};
    jobs.emplace_back(nm.Submit(job), folder);
  }
  const std::string missingFolder =
      nm.Submit({site.Url("/pic.jpg"), "pic.jpg", nm.Temp() / "nowhere/", ""});
  const std::string relativeFolder = nm.Submit({site.Url("/pic.jpg"), "pic.jpg", "out/", ""});

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const auto& [id, folder] = jobs[i];
    SCOPED_TRACE(c.What);
    EXPECT_EQ(nm.WaitFinished(id), c.State);
    std::string delivered = c.Delivered;
    if (delivered.starts_with("{id}")) delivered.replace(0, 4, id);
    EXPECT_EQ(pictaro::test::EveryEntry(folder),
              delivered.empty() ? std::vector<std::string>{} : std::vector<std::string>{delivered});
    if (!delivered.empty()) {
      EXPECT_TRUE(SameBytes(Read(folder + delivered), c.Body));
    }
    EXPECT_NE(nm.Log(id).find(c.Url), std::string::npos);
  }
  EXPECT_EQ(nm.WaitFinished(missingFolder), 7);
  EXPECT_EQ(nm.WaitFinished(relativeFolder), 7);
  EXPECT_FALSE(platform::DirectoryExists(nm.Temp() / "nowhere"));
  // Nothing lands beside the job folders, nothing stays half fetched.
  EXPECT_EQ(pictaro::test::EveryEntry(nm.Temp() / "out/0"), std::vector<std::string>{"deep"});
  EXPECT_FALSE(platform::FileExists(nm.Temp() / "x.jpg"));
  EXPECT_FALSE(platform::FileExists(nm.Temp() / "out/x.jpg"));
  EXPECT_EQ(pictaro::test::EveryEntry(nm.Dir() + "/Data/Partial"), std::vector<std::string>{});

  const auto headers = site.HeadersOf("/page.htm");
  EXPECT_EQ(headers.count("User-Agent") ? headers.at("User-Agent") : "", "Pictaro/1.1");
  EXPECT_EQ(headers.count("Referer") ? headers.at("Referer") : "", "http://127.0.0.1/ref");

  nm.Signal(SIGTERM);
  EXPECT_EQ(nm.Wait(), 0);
  // One line per finished job.
  const std::string output = nm.Output();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), static_cast<long>(std::size(cases) + 2))
      << output;
}

// The reason of a failed job as another program reads it from the job's log
// (README.md): the last line; its date, time, outcome and address are
// separated by single blanks; the reason is what follows the first ": " after
// the address. Empty for a job that did not fail.
std::string ReasonInLog(std::string log) {
  while (log.ends_with('\n')) log.pop_back();
  const std::string line = log.substr(log.rfind('\n') + 1);
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() < 4) {
    const size_t blank = line.find(' ', at);
    if (blank == std::string::npos) return {};
    fields.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  if (fields[2] != "failed") return {};
  const size_t reason = line.find(": ", at - 1);
  return reason == std::string::npos ? std::string() : line.substr(reason + 2);
}

// A failed job's log says why in words its user understands: the server's
// status, the connection's failure, or why the job was refused.
TEST(Morvane, FailedJobsLogAReasonAnotherProgramCanRead) {
  Site site;
  Morvane nm;
  nm.Start(QuickOptions);
  const std::string folder = nm.Folder("pictures");
  const struct {
    const char* What;
    std::string Url;
    std::string Reason;
    std::string Address;  // as the log's fourth field
  } cases[] = {
      {"not found", site.Url("/missing"), "404 Not Found", site.Url("/missing")},
      {"nobody listening", "http://127.0.0.1:1/x.jpg", "Connection refused",
       "http://127.0.0.1:1/x.jpg"},
      {"refused address with a blank", "ftp://127.0.0.1/a b.jpg",
       "Only http and https addresses are fetched", "ftp://127.0.0.1/a%20b.jpg"},
  };
  std::vector<std::string> ids;
  for (const auto& c : cases) ids.push_back(nm.Submit({c.Url, "x.jpg", folder, ""}));
  Write(nm.StateFile("20000001"), "[STATE]\r\nState=2\r\n");
  Write(nm.JobFile("20000001"), std::string("\0binary", 7));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].What);
    EXPECT_EQ(nm.WaitFinished(ids[i]), 7);
    const std::string log = nm.Log(ids[i]);
    EXPECT_EQ(ReasonInLog(log), cases[i].Reason) << log;
    EXPECT_NE(log.find(" failed " + cases[i].Address + " ("), std::string::npos) << log;
  }
  EXPECT_EQ(nm.WaitFinished("20000001"), 7);
  EXPECT_EQ(ReasonInLog(nm.Log("20000001")), "The job file holds binary data")
      << nm.Log("20000001");
  // A job that did not fail gives no reason.
  const std::string done = nm.Submit({site.Url("/pic.jpg"), "pic.jpg", folder, ""});
  EXPECT_EQ(nm.WaitFinished(done), 8);
  EXPECT_EQ(ReasonInLog(nm.Log(done)), "") << nm.Log(done);
}

// A job file that cannot be read whole fails its job: the program waiting on
// it must not wait for ever, and a value read cut must not be fetched.
TEST(Morvane, JobFilesThatCannotBeReadWholeFail) {
  Site site;
  Morvane nm;
  nm.Start(QuickOptions);
  const std::string folder = nm.Folder("pictures");
  const auto jobText = [&](const std::string& url, const std::string& extra = "") {
    return "[LOCATIONS]\r\n10000002=" + url + "\r\n[SETTINGS]\r\nLocID=10000002\r\n" + extra +
           "Title=t\r\nLocalFile=x.jpg\r\nLocalFolder=" + folder +
           "\r\nReferer=\r\nUserAgent=u\r\n";
  };
  const struct {
    const char* What;
    std::string JobFile;
    const char* Reason;
  } cases[] = {
      {"address of 1134 bytes", jobText(site.Url("/any/" + std::string(1105, 'a'))), "LOCATIONS"},
      {"address with a NUL byte", jobText(site.Url("/any/a") + std::string("\0.jpg", 5)), "binary"},
      {"address with control bytes", jobText(site.Url("/any/a\x01.jpg")), "control"},
      {"title of 2000 bytes",
       jobText(site.Url("/any/b"), "Title=" + std::string(2000, 't') + "\r\n"), "Title"},
      {"over 1 MiB", jobText(site.Url("/any/c"), "; " + std::string(1 << 20, 'x') + "\r\n"),
       "larger"},
      {"binary garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0garbage\xff\xfe",
                   20),
       "binary"},
      {"lines that are no settings", jobText(site.Url("/any/d")) + "\x89PNG\r\n\x1a\n\xff\xd8\xff",
       "not settings"},
  };
  std::vector<std::string> ids;
  for (size_t i = 0; i < std::size(cases); ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "2000%04zu", i);
    ids.push_back(id);
    Write(nm.StateFile(id), "[STATE]\r\nState=2\r\n");
    Write(nm.JobFile(id), cases[i].JobFile);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].What);
    EXPECT_EQ(nm.WaitFinished(ids[i]), 7);
    EXPECT_NE(nm.Log(ids[i]).find(cases[i].Reason), std::string::npos) << nm.Log(ids[i]);
  }
  EXPECT_EQ(site.Paths(), std::vector<std::string>{});
  EXPECT_EQ(pictaro::test::EveryEntry(folder), std::vector<std::string>{});
}

// A link planted at a job's partial file is never written through: a new job
// replaces whatever is there, a resumed one resumes only a plain file of its own.
TEST(Morvane, PartialFileFollowsNoPlantedLink) {
  Site site;
  Morvane nm;
  const std::string folder = nm.Folder("pictures");
  const std::string victims = nm.Folder("victims");
  const struct {
    const char* What;
    int State;
    bool HardLink;
  } cases[] = {
      {"new job, symbolic link", 2, false},
      {"resumed job, symbolic link", 3, false},
      {"new job, hard link", 2, true},
      {"resumed job, hard link", 3, true},
  };
  std::vector<std::string> ids;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string victim = victims + std::to_string(i);
    Write(victim, "precious");
    const std::string id =
        nm.Submit({site.Url("/pic.jpg"), std::to_string(i) + ".jpg", folder, ""});
    platform::IniFile(nm.StateFile(id)).WriteInteger("STATE", "State", cases[i].State);
    const int linked = cases[i].HardLink ? link(victim.c_str(), nm.PartialFile(id).c_str())
                                         : symlink(victim.c_str(), nm.PartialFile(id).c_str());
    ASSERT_EQ(linked, 0) << cases[i].What;
    ids.push_back(id);
  }
  nm.Start(QuickOptions);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].What);
    EXPECT_EQ(nm.WaitFinished(ids[i]), 8) << Read(nm.LogFile(ids[i]));
    EXPECT_TRUE(SameBytes(Read(victims + std::to_string(i)), "precious"));
    EXPECT_TRUE(SameBytes(Read(folder + std::to_string(i) + ".jpg"), Bytes(100000, 'p')));
  }
}

// A server that drips its bytes cannot hold a slot for ever: the transfer
// fails below the lowest speed, or past the longest time, with the reason.
TEST(Morvane, DrippingServerFailsTheTransfer) {
  const struct {
    std::vector<std::string> Options;
    const char* Reason;
  } cases[] = {
      {{"--stall-seconds", "1"}, "too slow"},  // the default lowest speed
      // The speed is checked over a window longer than the longest time, so
      // that a drip slowed by a busy machine cannot fail it first.
      {{"--min-speed", "100", "--stall-seconds", "30", "--max-seconds", "2"}, "timed out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reason);
    Site site;
    Morvane nm;
    nm.Start(c.Options);
    const std::string folder = nm.Folder("pictures");
    const std::string id = nm.Submit({site.Url("/drip"), "drip.jpg", folder, ""});
    EXPECT_EQ(nm.WaitFinished(id), 7) << nm.Output();
    EXPECT_NE(nm.Log(id).find(c.Reason), std::string::npos) << nm.Log(id);
    EXPECT_EQ(pictaro::test::EveryEntry(folder), std::vector<std::string>{});
    EXPECT_FALSE(platform::FileExists(nm.PartialFile(id)));
  }
}

TEST(Morvane, SameNameNeverReplacesAFile) {
  Site site;
  Morvane nm;
  nm.Start(QuickOptions);
  const std::string folder = nm.Folder("pictures");
  Write(folder + "x.jpg", "old");
  const std::string a = nm.Submit({site.Url("/a/x.jpg"), "x.jpg", folder, ""});
  const std::string b = nm.Submit({site.Url("/b/x.jpg"), "x.jpg", folder, ""});
  EXPECT_EQ(nm.WaitFinished(a), 8);
  EXPECT_EQ(nm.WaitFinished(b), 8);
  EXPECT_EQ(pictaro::test::EveryEntry(folder),
            (std::vector<std::string>{"x(1).jpg", "x(2).jpg", "x.jpg"}));
  EXPECT_EQ(Read(folder + "x.jpg"), "old");
  std::vector<std::string> bodies = {Read(folder + "x(1).jpg"), Read(folder + "x(2).jpg")};
  std::sort(bodies.begin(), bodies.end());
  std::vector<std::string> expected = {Bytes(50000, 'a'), Bytes(50000, 'b')};
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(bodies == expected);
}

TEST(Morvane, KeepsToTheLimitsOfParallelTransfers) {
  const struct {
    std::vector<std::string> Options;
    int MostAtOnce;
  } cases[] = {
      {{}, 2},  // 6 in all, but only 2 to one host
      {{"--parallel", "1"}, 1},
      {{"--per-host", "3"}, 3},
  };
  for (const auto& c : cases) {
    Site site;
    site.HoldUntil(c.MostAtOnce);
    Morvane nm;
    nm.Start(c.Options);
    const std::string folder = nm.Folder("pages");
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(nm.Submit({site.Url("/hold"), "", folder, ""}));
    for (const std::string& id : ids) EXPECT_EQ(nm.WaitFinished(id), 8);
    EXPECT_EQ(site.MostAtOnce(), c.MostAtOnce) << c.Options.size();
  }
}

TEST(Morvane, SettingsFileAndCommandLine) {
  const struct {
    std::vector<std::string> Options;
    int State;
  } cases[] = {
      {{}, 7},                        // the file's cap of 1000 bytes refuses the picture
      {{"--max-size", "200000"}, 8},  // the command line wins
  };
  for (const auto& c : cases) {
    Site site;
    Morvane nm;
    Write(nm.Dir() + "/morvane.ini", "[Settings]\r\nMaxFileSize=1000\r\n");
    nm.Start(c.Options);
    const std::string id = nm.Submit({site.Url("/pic.jpg"), "pic.jpg", nm.Folder("pictures"), ""});
    EXPECT_EQ(nm.WaitFinished(id), c.State) << c.Options.size();
  }
  Morvane nm;
  Write(nm.Dir() + "/morvane.ini", "[Settings]\r\nMaxParallel=lots\r\n");
  std::string output;
  EXPECT_EQ(nm.RunToEnd({}, &output), 2);
  EXPECT_NE(output.find("Bad value for MaxParallel"), std::string::npos) << output;
}

TEST(Morvane, WithdrawnJobIsCancelledAndLeavesNothing) {
  enum class Way { RemoveJobFile, RemoveStateFile, DeleteJob, CancelCommand };
  for (const Way way :
       {Way::RemoveJobFile, Way::RemoveStateFile, Way::DeleteJob, Way::CancelCommand}) {
    SCOPED_TRACE(static_cast<int>(way));
    Site site;
    Morvane nm;
    // The stalling server keeps the transfer open for as long as the test needs.
    nm.Start({"--rescan-seconds", "1"});
    const std::string folder = nm.Folder("pictures");
    const std::string id = nm.Submit({site.Url("/stall"), "stall.jpg", folder, ""});
    ASSERT_TRUE(Morvane::WaitFor([&] { return !site.RangesOf("/stall").empty(); }))
        << "state " << nm.State(id) << ", output: " << nm.Output();
    // Its first bytes, of a file whose size is not announced, make its partial file.
    EXPECT_TRUE(Morvane::WaitFor([&] { return platform::FileExists(nm.PartialFile(id)); }));
    switch (way) {
      case Way::RemoveJobFile:
        unlink(nm.JobFile(id).c_str());
        break;
      case Way::RemoveStateFile:
        unlink(nm.StateFile(id).c_str());
        break;
      case Way::DeleteJob:
        for (const std::string& file :
             {nm.JobFile(id), nm.StateFile(id), nm.LogFile(id), nm.PartialFile(id)})
          unlink(file.c_str());
        break;
      case Way::CancelCommand:
        EXPECT_EQ(nm.RunToEnd({"--cancel", id}), 0);
        break;
    }
    ASSERT_TRUE(Morvane::WaitFor([&] {
      return nm.Output().find(id + " cancelled") != std::string::npos;
    })) << nm.Output();
    EXPECT_FALSE(platform::FileExists(nm.PartialFile(id)));
    EXPECT_EQ(platform::FileExists(nm.LogFile(id)), way == Way::CancelCommand);
    if (way == Way::CancelCommand) {
      EXPECT_EQ(nm.State(id), 6);
    }
    nm.Signal(SIGTERM);
    EXPECT_EQ(nm.Wait(), 0);
    EXPECT_EQ(pictaro::test::EveryEntry(folder), std::vector<std::string>{});
    EXPECT_EQ(pictaro::test::EveryEntry(nm.Dir() + "/Data/Partial"), std::vector<std::string>{});
  }
}

// Withdrawing or cancelling a job being fetched is seen through the folder
// notifications at once, not at the next rescan, an hour away here; the
// dripping server keeps the transfer going for a minute.
TEST(Morvane, WithdrawalAndCancelAreSeenWithoutARescan) {
  enum class Way { RemoveStateFile, CancelCommand, CancelWrittenInPlace };
  for (const Way way : {Way::RemoveStateFile, Way::CancelCommand, Way::CancelWrittenInPlace}) {
    SCOPED_TRACE(static_cast<int>(way));
    Site site;
    Morvane nm;
    nm.Start({"--rescan-seconds", "3600"});
    const std::string id = nm.Submit({site.Url("/drip"), "drip.jpg", nm.Folder("pictures"), ""});
    // Its first bytes have marked it fetching.
    ASSERT_TRUE(Morvane::WaitFor([&] { return nm.State(id) == 3; })) << nm.Output();
    switch (way) {
      case Way::RemoveStateFile:
        unlink(nm.StateFile(id).c_str());
        break;
      case Way::CancelCommand:
        EXPECT_EQ(nm.RunToEnd({"--cancel", id}), 0);
        break;
      case Way::CancelWrittenInPlace:
        pictaro::test::WriteBytes(nm.StateFile(id), "[STATE]\r\nState=6\r\n");
        break;
    }
    ASSERT_TRUE(Morvane::WaitFor([&] {
      return nm.Output().find(id + " cancelled") != std::string::npos;
    })) << nm.Output();
    EXPECT_FALSE(platform::FileExists(nm.PartialFile(id)));
    EXPECT_EQ(nm.State(id), way == Way::RemoveStateFile ? 100 : 6);
    nm.Signal(SIGTERM);
    EXPECT_EQ(nm.Wait(), 0);
  }
}

// Registering again leaves an unchanged launcher alone: a program starting it
// at that moment never finds a new one not yet executable. A changed one is
// made again.
TEST(Morvane, RegisteringAgainLeavesAnUnchangedLauncherAlone) {
  Morvane nm;
  const std::string launcher = nm.Dir() + "/morvane";
  const std::string script = Read(launcher);
  struct stat before {};
  ASSERT_EQ(lstat(launcher.c_str(), &before), 0);
  EXPECT_EQ(nm.RunToEnd({"--register"}), 0);
  struct stat after {};
  ASSERT_EQ(lstat(launcher.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  Write(launcher, "#!/bin/sh\nexit 1\n");
  EXPECT_EQ(nm.RunToEnd({"--register"}), 0);
  EXPECT_EQ(Read(launcher), script);
  EXPECT_EQ(access(launcher.c_str(), X_OK), 0);
}

// Waits until a hidden file is created in the watched folder: the copy a
// delivery to another file system makes first. False after 20 seconds.
bool HiddenFileCreated(int inotify) {
  pollfd ready{inotify, POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    if (poll(&ready, 1, 100) <= 0) continue;
    alignas(inotify_event) char buffer[4096];
    const ssize_t length = read(inotify, buffer, sizeof buffer);
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len > 0 && event->name[0] == '.') return true;
    }
  }
  return false;
}

// A job deleted or cancelled while its file is being delivered is not
// delivered, and leaves nothing behind; a cancel is never undone. The program
// is frozen in the middle of its delivery (a copy to another file system) while
// the job is withdrawn.
TEST(Morvane, JobWithdrawnOrCancelledDuringDeliveryLeavesNothing) {
  Site site;
  Morvane nm;
  const OtherFileSystemFolder other(nm.Temp().Path());
  if (other.Path().empty()) GTEST_SKIP() << "needs /dev/shm on another file system than /tmp";
  nm.Start(QuickOptions);
  ASSERT_TRUE(Morvane::WaitFor([] { return platform::FindWindow("TBasket"); }));
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "deleted");
    const int inotify = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(inotify, other.Path().c_str(), IN_CREATE), 0);
    const std::string id = nm.Submit({site.Url("/huge"), "huge.jpg", other.Path(), ""});
    const bool caught = HiddenFileCreated(inotify);
    close(inotify);
    ASSERT_TRUE(caught) << nm.Output();
    nm.Pause();
    // Frozen before the delivery was recorded.
    ASSERT_EQ(nm.State(id), 3) << "the delivery ended before the program was frozen";
    if (cancel) {
      EXPECT_EQ(nm.RunToEnd({"--cancel", id}), 0);
    } else {
      pictaro::DeleteJob(id);
    }
    nm.Resume();
    EXPECT_TRUE(Morvane::WaitFor([&] {
      return nm.Output().find(id + " cancelled") != std::string::npos;
    })) << nm.Output();
    EXPECT_EQ(nm.Output().find(id + " done"), std::string::npos) << nm.Output();
    EXPECT_EQ(pictaro::test::EveryEntry(other.Path()), std::vector<std::string>{});
    EXPECT_FALSE(platform::FileExists(nm.PartialFile(id)));
    EXPECT_FALSE(platform::FileExists(nm.JobFile(id)) && !cancel);
    EXPECT_EQ(platform::FileExists(nm.StateFile(id)), cancel);
    EXPECT_EQ(platform::FileExists(nm.LogFile(id)), cancel);
    if (cancel) {
      EXPECT_EQ(nm.State(id), 6);
    }
  }
}

TEST(Morvane, KilledMidTransferResumesAfterRestart) {
  Site site;
  Morvane nm;
  nm.Start(PatientOptions);
  const std::string folder = nm.Folder("pictures");
  const std::string id = nm.Submit({site.Url("/slow"), "slow.jpg", folder, ""});
  ASSERT_TRUE(Morvane::WaitFor([&] { return SizeOf(nm.PartialFile(id)) >= 32768; }));
  nm.Signal(SIGKILL);
  EXPECT_EQ(nm.Wait(), 128 + SIGKILL);
  EXPECT_EQ(nm.State(id), 3);

  nm.Start(PatientOptions);
  EXPECT_EQ(nm.WaitFinished(id), 8);
  EXPECT_TRUE(SameBytes(Read(folder + "slow.jpg"), Bytes(Site::SlowSize, 's')));
  const auto ranges = site.RangesOf("/slow");
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], "");
  EXPECT_TRUE(ranges[1].starts_with("bytes=")) << ranges[1];
  EXPECT_NE(ranges[1], "bytes=0-");
}

// A transfer stopped midway resumes only while the file on the server is the
// one it began with: the validator of its first response goes with the range
// (If-Range), and without one it starts again from the first byte. Never are
// two versions of a file spliced.
TEST(Morvane, ResumeNeverSplicesTwoVersionsOfAFile) {
  const struct {
    const char* What;
    std::string Validator;
    int Stop;  // signal
    bool Changed;
    bool AsksRange;  // the restart asks for the rest
  } cases[] = {
      {"ETag, killed, changed", "etag", SIGKILL, true, true},
      {"ETag, stopped, changed", "etag", SIGTERM, true, true},
      {"ETag, killed, same", "etag", SIGKILL, false, true},
      {"date, killed, changed", "date", SIGKILL, true, true},
      {"date, killed, same", "date", SIGKILL, false, true},
      {"no validator, killed, same", "none", SIGKILL, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Site site;
    site.SetChanging(1, c.Validator);
    Morvane nm;
    nm.Start(PatientOptions);
    const std::string folder = nm.Folder("pictures");
    const std::string id = nm.Submit({site.Url("/changing"), "c.jpg", folder, ""});
    ASSERT_TRUE(Morvane::WaitFor([&] { return SizeOf(nm.PartialFile(id)) >= 65536; }));
    nm.Signal(c.Stop);
    nm.Wait();
    ASSERT_EQ(nm.State(id), 3);
    if (c.Changed) site.SetChanging(2, c.Validator);

    nm.Start(PatientOptions);
    EXPECT_EQ(nm.WaitFinished(id), 8) << Read(nm.LogFile(id));
    EXPECT_TRUE(SameBytes(Read(folder + "c.jpg"), Site::ChangingBody(c.Changed ? 2 : 1)));
    const auto ranges = site.RangesOf("/changing");
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    EXPECT_EQ(ranges[1] != "", c.AsksRange) << ranges[1];
  }
}

TEST(Morvane, JobLeftFetchingIsFetchedAgain) {
  const std::string pic = Bytes(100000, 'p');
  const struct {
    const char* What;
    std::string Path;
    std::string Partial;    // what an earlier run left
    std::string Validator;  // and the validator it kept
  } cases[] = {
      {"resumed from the partial file", "/pic.jpg", pic.substr(0, 30000), "\"p\""},
      {"partial file of unknown version", "/pic.jpg", pic.substr(0, 20000), ""},
      {"partial file already complete", "/pic.jpg", pic, "\"p\""},
      {"partial file longer than the picture", "/pic.jpg", pic + "junk", "\"p\""},
      {"no partial file", "/pic.jpg", "", "\"p\""},
      {"server ignores the range", "/norange", "junk", "\"p\""},
  };
  Site site;
  Morvane nm;
  const std::string folder = nm.Folder("pictures");
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    const std::string name = std::to_string(ids.size()) + ".jpg";
    const std::string id = nm.Submit({site.Url(c.Path), name, folder, ""});
    const platform::IniFile state(nm.StateFile(id));
    state.WriteInteger("STATE", "State", 3);
    if (!c.Validator.empty()) state.WriteString("RESUME", "IfRange", c.Validator);
    if (!c.Partial.empty()) Write(nm.PartialFile(id), c.Partial);
    ids.push_back(id);
  }
  nm.Start(QuickOptions);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].What);
    EXPECT_EQ(nm.WaitFinished(ids[i]), 8) << Read(nm.LogFile(ids[i]));
    EXPECT_TRUE(SameBytes(Read(folder + std::to_string(i) + ".jpg"), pic));
  }
  const auto ranges = site.RangesOf("/pic.jpg");
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), "bytes=30000-"), ranges.end());
  EXPECT_EQ(std::find(ranges.begin(), ranges.end(), "bytes=20000-"), ranges.end());
}

TEST(Morvane, JobFileWrittenKeyByKeyIsNotTakenEarly) {
  Site site;
  Morvane nm;
  nm.Start(QuickOptions);
  const std::string folder = nm.Folder("pictures");
  const std::string probes = nm.Folder("probes");
  const JobSpec job{site.Url("/pic.jpg"), "late.jpg", folder, ""};
  const std::string id = nm.SubmitPartly(job, 0);
  for (int key = 1; key <= 6; ++key) {
    nm.WriteKeys(id, job, key, key);
    // A complete job written after this key is done only once the program has
    // seen the key: the incomplete job must still wait.
    const std::string probe = nm.Submit({site.Url("/page.htm"), "", probes, ""});
    EXPECT_EQ(nm.WaitFinished(probe), 8);
    EXPECT_EQ(nm.State(id), 2) << "after key " << key;
  }
  EXPECT_EQ(pictaro::test::EveryEntry(folder), std::vector<std::string>{});
  nm.WriteKeys(id, job, 7, 7);
  EXPECT_EQ(nm.WaitFinished(id), 8);
  EXPECT_EQ(pictaro::test::EveryEntry(folder), std::vector<std::string>{"late.jpg"});
}

TEST(Morvane, RegistersHoldsItsWindowClassAndStopsCleanly) {
  Site site;
  Morvane nm;
  EXPECT_FALSE(platform::FindWindow("TBasket"));
  nm.Start(QuickOptions);
  ASSERT_TRUE(Morvane::WaitFor([] { return platform::FindWindow("TBasket"); }));

  const auto appPath = platform::RegReadString(
      platform::Hive::LocalMachine,
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe", "");
  EXPECT_EQ(appPath.Value, nm.Dir() + "/morvane");
  EXPECT_EQ(access(appPath.Value.c_str(), X_OK), 0);
  EXPECT_EQ(
      platform::RegReadString(platform::Hive::CurrentUser, "SOFTWARE\\Net Morvane", "InstallDir1")
          .Value,
      nm.Dir());

  std::string output;
  EXPECT_EQ(nm.RunToEnd(QuickOptions, &output), 1);
  EXPECT_NE(output.find("already running"), std::string::npos) << output;

  const std::string id = nm.Submit({site.Url("/page.htm"), "", nm.Folder("pages"), ""});
  EXPECT_EQ(nm.WaitFinished(id), 8);
  EXPECT_EQ(nm.RunToEnd({"--status"}, &output), 0);
  EXPECT_NE(output.find(id + "  8 done  " + site.Url("/page.htm")), std::string::npos) << output;

  nm.Signal(SIGINT);
  EXPECT_EQ(nm.Wait(), 0);
  EXPECT_FALSE(platform::FindWindow("TBasket"));
}

// Another program holding the registry's lock delays the start, for a few
// seconds at most; a stop signal ends the wait at once.
TEST(Morvane, HeldRegistryLockNeverFreezesTheStart) {
  Morvane nm;
  pictaro::test::HiveLockHolder holder(platform::Hive::LocalMachine);
  ASSERT_TRUE(holder.Locked());
  nm.Start(QuickOptions);
  EXPECT_EQ(nm.Wait(std::chrono::seconds(60)), 2);
  EXPECT_NE(nm.Output().find("Failed to set data for ''"), std::string::npos) << nm.Output();

  for (const int signal : {SIGTERM, SIGINT}) {
    nm.Start(QuickOptions);
    // It holds its window class before it registers.
    ASSERT_TRUE(Morvane::WaitFor([] { return platform::FindWindow("TBasket"); }));
    std::this_thread::sleep_for(200ms);
    nm.Signal(signal);
    EXPECT_EQ(nm.Wait(std::chrono::seconds(60)), 128 + signal) << signal;
  }
}

// The window class is announced in a runtime folder that another copy may not
// share; the data folder is locked as well, so two copies never fetch the
// same jobs into the same partial files.
TEST(Morvane, SecondCopyOnTheSameDataFolderStops) {
  Morvane nm;
  nm.Start(QuickOptions);
  ASSERT_TRUE(Morvane::WaitFor([] { return platform::FindWindow("TBasket"); }));
  const std::string runtime = getenv("XDG_RUNTIME_DIR");
  const std::string otherRuntime = nm.Folder("other-run");
  for (const char* other : {otherRuntime.c_str(), static_cast<const char*>(nullptr)}) {
    if (other) {
      setenv("XDG_RUNTIME_DIR", other, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::string output;
    EXPECT_EQ(nm.RunToEnd({"--exit-when-idle"}, &output), 1) << output;
    EXPECT_NE(output.find("already running"), std::string::npos) << output;
  }
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  nm.Signal(SIGTERM);
  EXPECT_EQ(nm.Wait(), 0);
  // Once the first copy has stopped, the folder is free again.
  EXPECT_EQ(nm.RunToEnd({"--exit-when-idle"}), 0);
}

// The other side of the boundary: the program that submits jobs finds this one
// through the registry, and its jobs are fetched, delivered and deleted.
TEST(Morvane, ServesTheSubmittingProgramsJobs) {
  Site site;
  Morvane nm;
  nm.Start(QuickOptions);
  ASSERT_TRUE(Morvane::WaitFor([] { return platform::FindWindow("TBasket"); }));
  EXPECT_EQ(pictaro::GetNMExePath(), nm.Dir() + "/morvane");
  EXPECT_EQ(pictaro::GetJobsDir(), nm.Dir() + "/Data/Jobs/");

  const std::string temp = nm.Folder("Temp");
  const std::string pictures = nm.Folder("Projects/p");
  pictaro::TNMJob page("p");
  page.Url = site.Url("/page.htm");
  page.LocalFolder = temp;
  page.Submit();
  pictaro::TNMJob picture("p");
  picture.Url = site.Url("/pic.jpg");
  picture.LocalFolder = pictures;
  picture.LocalFile = "pic.jpg";
  picture.Submit();

  for (const auto* job : {&page, &picture})
    EXPECT_TRUE(Morvane::WaitFor([&] { return pictaro::GetJobState(job->JobId) == 8; }));
  EXPECT_EQ(pictaro::test::EveryEntry(temp), std::vector<std::string>{page.JobId + ".htm"});
  EXPECT_TRUE(SameBytes(Read(pictures + "pic.jpg"), Bytes(100000, 'p')));

  pictaro::DeleteJob(picture.JobId);
  for (const std::string& file : {nm.JobFile(picture.JobId), nm.StateFile(picture.JobId),
                                  nm.LogFile(picture.JobId), nm.PartialFile(picture.JobId)})
    EXPECT_FALSE(platform::FileExists(file)) << file;
  EXPECT_EQ(pictaro::GetJobState(picture.JobId), 100);
}

}  // namespace
}  // namespace morvane::test

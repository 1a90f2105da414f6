// What the download manager's tests share: a web site on 127.0.0.1 served by
// the test itself, the built morvane executable run on a temporary data folder,
// and jobs written exactly as the submitting program writes them.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/TempDir.h"

namespace morvane::test {

// A picture-like body of n bytes that differs from seed to seed.
std::string Bytes(size_t n, char seed = 'a');

class Site {
 public:
  Site();
  ~Site();
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  std::string Url(const std::string& path) const;
  httplib::Server& Server() { return FServer; }
  // The request headers seen for a path, and the Range headers asked for it.
  std::map<std::string, std::string> HeadersOf(const std::string& path);
  std::vector<std::string> RangesOf(const std::string& path);
  // Every path asked for under /any/ (which answers anything with 200).
  std::vector<std::string> Paths();
  // Requests of /hold wait until this many are served at one time.
  void HoldUntil(int atOnce) { FHoldUntil = atOnce; }
  // The most requests of /hold served at one time.
  int MostAtOnce() const { return FMostAtOnce; }
  // /changing serves version 1 or 2 of a file slowly, with this validator:
  // "etag" (a strong ETag), "date" (Last-Modified only) or "none". It honours
  // Range and If-Range as a server should.
  void SetChanging(int version, const std::string& validator);
  static std::string ChangingBody(int version);
  // Handlers that wait (stalls, slow bodies) give up once this is set.
  bool Stopping() const { return FStopping; }

  static constexpr size_t SlowSize = 512 * 1024;
  static constexpr size_t BigSize = 2 * 1024 * 1024;
  static constexpr size_t HugeSize = 32 * 1024 * 1024;  // /huge: takes a while to copy

 private:
  httplib::Server FServer;
  int FPort = 0;
  std::thread FThread;
  std::atomic<bool> FStopping{false};
  std::atomic<int> FAtOnce{0};
  std::atomic<int> FMostAtOnce{0};
  std::atomic<int> FHoldUntil{1};
  std::mutex FMutex;
  std::map<std::string, std::map<std::string, std::string>> FHeaders;
  std::map<std::string, std::vector<std::string>> FRanges;
  std::vector<std::string> FPaths;
  int FChangingVersion = 1;
  std::string FChangingValidator = "etag";
};

struct JobSpec {
  std::string Url;
  std::string LocalFile;
  std::string LocalFolder;  // ends with '/'
  std::string Referer;
  std::string UserAgent = "Pictaro/1.1";
};

// A temporary data folder, registry and runtime folder, and the program run on
// them. The environment of the test process points into the temporary folder.
class Morvane {
 public:
  Morvane();
  ~Morvane();
  Morvane(const Morvane&) = delete;
  Morvane& operator=(const Morvane&) = delete;

  const pictaro::test::TempDir& Temp() const { return FTemp; }
  std::string Dir() const { return FTemp / "nm"; }
  std::string JobFile(const std::string& id) const;
  std::string StateFile(const std::string& id) const;
  std::string LogFile(const std::string& id) const;
  std::string PartialFile(const std::string& id) const;
  // A fresh folder under the temporary folder, with a trailing '/'.
  std::string Folder(const std::string& name) const;

  // Starts the program with the given extra options; its output goes to a file.
  void Start(const std::vector<std::string>& options = {});
  // Runs the program to its end and returns its exit status and output.
  int RunToEnd(const std::vector<std::string>& options, std::string* output = nullptr);
  void Signal(int signal);
  // Freezes the program (SIGSTOP) and returns once it is stopped; Resume lets
  // it go on.
  void Pause();
  void Resume();
  // Waits for the program to end; its exit status, or -1 at the deadline.
  int Wait(std::chrono::seconds deadline = std::chrono::seconds(10));
  std::string Output() const;

  // Writes the state file, then the job file key by key; returns the job id.
  std::string Submit(const JobSpec& job);
  // The state file and the first keys (0 to 7) of the job file.
  std::string SubmitPartly(const JobSpec& job, int keys);
  // Writes keys from to to (1 to 7) of a job's file, in the submitting order.
  void WriteKeys(const std::string& id, const JobSpec& job, int from, int to);

  int State(const std::string& id) const;
  // The job's log once its last line is written (the state is written first),
  // or what it holds at the deadline.
  std::string Log(const std::string& id) const;
  // Waits until the job's state is final (6, 7 or 8); returns it, or the
  // state at the deadline.
  int WaitFinished(const std::string& id, std::chrono::seconds deadline = std::chrono::seconds(20));
  // Waits until check() holds; false at the deadline.
  static bool WaitFor(const std::function<bool()>& check,
                      std::chrono::seconds deadline = std::chrono::seconds(20));

 private:
  pictaro::test::TempDir FTemp;
  pid_t FPid = -1;
  int FNextId = 0x10000001;
  std::map<std::string, std::string> FLocIds;
};

// A fresh folder on another file system than the temporary folder (/dev/shm),
// removed with the object; empty when there is none.
class OtherFileSystemFolder {
 public:
  explicit OtherFileSystemFolder(const std::string& near);
  ~OtherFileSystemFolder();
  OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
  OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;
  // With a trailing '/', or empty.
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

}  // namespace morvane::test

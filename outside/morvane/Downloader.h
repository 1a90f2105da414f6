// The running download manager: watches the jobs and state folders, takes each
// complete job whose state is "queued" (or "fetching", left by an earlier run),
// fetches it, delivers the file into the job's folder in one rename and keeps
// the job's state file and log current. A job whose files disappear is
// cancelled and leaves nothing behind.
//
// A job's files are read only when something happened to them: the job file
// when it was written, the state file when the job is looked at, when its
// state is to change, or when another program changed it. Files known and
// unchanged are not read again.
#pragma once

#include <chrono>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "outside/morvane/FolderWatch.h"
#include "outside/morvane/Jobs.h"
#include "outside/morvane/Settings.h"
#include "outside/morvane/Transfers.h"
#include "platform/Exception.h"
#include "platform/Files.h"

namespace morvane {

class Downloader {
 public:
  Downloader(const Settings& settings, std::ostream& out);
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // Runs until SIGINT or SIGTERM (which the caller has blocked), or until no
  // job is left when the settings ask for that.
  void Run(int signalFd);

 private:
  // A job looked at and left waiting (its job file incomplete, or its state
  // neither queued nor fetching), with its files' versions then.
  struct Waiting {
    std::optional<pictaro::platform::FileVersion> JobFile;
    std::optional<pictaro::platform::FileVersion> StateFile;
  };

  using Clock = std::chrono::steady_clock;

  void Rescan(bool listAnyway);
  void ListAndConsider();
  bool WaitsUnchanged(const std::string& id) const;
  void OnFolderEvents();
  void OnJobFileEvent(const std::string& id);
  std::optional<Clock::time_point> NextSettled() const;
  void ConsiderSettled();
  void OnStateFileEvent(const std::string& id, bool writtenInPlace);
  void CheckWithdrawn(const std::string& id, bool writtenInPlace);
  void Consider(const std::string& id);
  void Wait(const std::string& id);
  void Take(const Job& job, const JobState& seen, StateFile state);
  std::string MarkFetching(const std::string& id, const std::string& validator);
  void Finish(const TransferResult& result);
  void Fail(const Job& job, const std::string& error, StateFile& state);
  void Cancel(const std::string& id, bool filesRemoved);
  StateFile& StateOf(const std::string& id);
  // A job's file that could not be written: said on standard error, and the
  // program goes on with the other jobs.
  void ReportError(const std::string& id, const pictaro::Exception& error) const;
  // One line on standard output and in the job's log.
  void Record(const std::string& id, const std::string& line) const;

  Settings FSettings;
  Folders FFolders;
  std::ostream& FOut;
  FolderWatch FWatch;
  TransferEngine FEngine;
  std::map<std::string, StateFile> FStates;  // of the jobs queued or being fetched
  std::set<std::string> FSettled;            // jobs seen in a final state
  std::map<std::string, Waiting> FWaiting;
  // Job files written lately, and when each will have been left alone long
  // enough to be read: the submitting program writes one key at a time.
  std::map<std::string, Clock::time_point> FSettling;
  std::optional<pictaro::platform::FileVersion> FJobsFolder;  // when last listed
};

}  // namespace morvane

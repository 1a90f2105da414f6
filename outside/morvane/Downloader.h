// The running download manager: watches the jobs folder, takes each complete
// job whose state is "queued" (or "fetching", left by an earlier run), fetches
// it, delivers the file into the job's folder in one rename and keeps the
// job's state file and log current. A job whose files disappear is cancelled
// and leaves nothing behind.
#pragma once

#include <iosfwd>
#include <set>
#include <string>

#include "outside/morvane/Jobs.h"
#include "outside/morvane/Settings.h"
#include "outside/morvane/Transfers.h"
#include "platform/Exception.h"

namespace morvane {

class Downloader {
 public:
  Downloader(const Settings& settings, std::ostream& out);
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // Runs until SIGINT or SIGTERM (which the caller has blocked), or until no
  // job is left when the settings ask for that.
  void Run(int signalFd);

 private:
  void Rescan();
  void Consider(const std::string& id);
  void Take(const Job& job, const JobState& state);
  void Finish(const TransferResult& result);
  bool KeepValidator(const std::string& id, const std::string& validator);
  void Fail(const Job& job, const std::string& error);
  void Cancel(const std::string& id, bool filesRemoved);
  void ReadFolderEvents();
  void OnJobFileEvent(const std::string& id, bool removed);
  void CheckWithdrawn(const std::string& id);
  // A job's file that could not be written: said on standard error, and the
  // program goes on with the other jobs.
  void ReportError(const std::string& id, const pictaro::Exception& error) const;
  // One line on standard output and in the job's log.
  void Record(const std::string& id, const std::string& line) const;

  Settings FSettings;
  Folders FFolders;
  std::ostream& FOut;
  TransferEngine FEngine;
  std::set<std::string> FSettled;  // jobs seen in a final state
  int FInotify = -1;
};

}  // namespace morvane

// The job and state files other programs hand work over with, in the data
// folder D:
//   D/Data/Jobs/<JobId>.nmj     what to fetch (sections LOCATIONS and SETTINGS)
//   D/Data/State/<JobId>.nmc    section STATE, key State: where the job stands
//   D/Data/State/<JobId>.nml    this program's log of the job
//   D/Data/Partial/<JobId>.nmp  the bytes received so far
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "outside/morvane/StateFile.h"

namespace morvane {

struct Folders {
  explicit Folders(const std::string& dataDir);
  std::string Jobs, State, Partial;  // each ends with '/'

  std::string JobFile(const std::string& id) const { return Jobs + id + ".nmj"; }
  std::string StateFile(const std::string& id) const { return State + id + ".nmc"; }
  std::string LogFile(const std::string& id) const { return State + id + ".nml"; }
  std::string PartialFile(const std::string& id) const { return Partial + id + ".nmp"; }

  // Creates the three folders (and D) when missing; fails with a message.
  void Create() const;
};

// The data folder's own lock, D/Data/morvane.lock, held while the object lives.
// The window class is announced in a runtime folder that another copy of the
// program may not share; this lock keeps two copies from fetching the same
// jobs into the same partial files whatever their environment.
class DataFolderLock {
 public:
  explicit DataFolderLock(const std::string& dataDir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  // False when another live process holds it (or it cannot be made).
  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

// A job identifier taken from a file name: plain letters, digits, '-' and '_'
// only, since it names files in three folders.
bool IsJobId(const std::string& id);
// The identifier of a job or state file name ("10000001.nmj"), or empty.
std::string JobIdOfFileName(const std::string& name, const char* ext);

struct Job {
  std::string Id;
  std::string Url;
  std::string Title;
  std::string LocalFile;
  std::string LocalFolder;
  std::string Referer;
  std::string UserAgent;
};

// What a job file holds. The submitting program writes it key by key, each
// write whole, so a file without all seven keys is still being written; a file
// that no such writer makes (over 1 MiB, binary bytes, lines that are no
// settings, a value longer than a profile read returns) never becomes a job.
struct JobFile {
  enum class Kind { Incomplete, Complete, Unreadable };
  Kind Status = Kind::Incomplete;
  Job Task;           // when complete
  std::string Error;  // why it is unreadable
};

JobFile ReadJobFile(const Folders& folders, const std::string& id);
// What the bytes of a job file hold.
JobFile ParseJobFile(std::string_view bytes, const std::string& id);

// The jobs whose job files are in the jobs folder, in no particular order.
std::vector<std::string> ListJobIds(const Folders& folders);

// The state file as it is now; StateNone when it is missing or unreadable.
JobState ReadState(const Folders& folders, const std::string& id);

// A change of the state file as it is now (see StateFile::Change).
StateChange ChangeState(const Folders& folders, const std::string& id, int state,
                        std::initializer_list<int> allowed, const std::string* ifRange = nullptr);

}  // namespace morvane

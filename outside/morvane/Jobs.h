// The job and state files other programs hand work over with, in the data
// folder D:
//   D/Data/Jobs/<JobId>.nmj     what to fetch (sections LOCATIONS and SETTINGS)
//   D/Data/State/<JobId>.nmc    section STATE, key State: where the job stands
//   D/Data/State/<JobId>.nml    this program's log of the job
//   D/Data/Partial/<JobId>.nmp  the bytes received so far
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The values of section STATE, key State.
enum JobStateValue : int {
  StateQueued = 2,  // written by the program that submits the job
  StateFetching = 3,
  StateCancelled = 6,
  StateFailed = 7,
  StateDone = 8,
  StateNone = 100,  // no state file, or nothing readable in it
};

const char* StateName(int state);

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

// A job's state file: section STATE, key State, and for a transfer that may
// resume, the validator of its first response (section RESUME, key IfRange).
// The submitting program creates the file and may delete it, with the job's
// other files, at any moment; this program reads it afresh each time and only
// ever replaces it, never creates it, so a withdrawn job leaves nothing behind.
struct JobState {
  int State = StateNone;  // decimal, or hexadecimal after "0x"; none for anything else
  std::string IfRange;    // empty: none kept
};

// The state file as it is now; StateNone when it is missing or unreadable.
JobState ReadState(const Folders& folders, const std::string& id);

enum class StateChange {
  Made,     // the file now holds the new state
  Gone,     // the file has gone: the job was withdrawn
  Refused,  // it held another state than those allowed (a cancel came first)
};

// Sets the state (and the validator, when ifRange is given), other lines kept,
// in one exchange of names with the file as it is now, provided it still
// exists and holds one of the states allowed; otherwise it stays as it is.
// Fails with "Unable to write to %s".
StateChange ChangeState(const Folders& folders, const std::string& id, int state,
                        std::initializer_list<int> allowed, const std::string* ifRange = nullptr);

}  // namespace morvane

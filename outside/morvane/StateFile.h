// A job's state file, D/Data/State/<JobId>.nmc: section STATE, key State, where
// the job stands, and for a transfer that may resume, the validator of its
// first response (section RESUME, key IfRange). The submitting program creates
// the file and may delete it, with the job's other files, at any moment; this
// program only ever replaces it, never creates it, so a withdrawn job leaves
// nothing behind.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/ReplaceableFile.h"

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

struct JobState {
  int State = StateNone;  // decimal, or hexadecimal after "0x"; none for anything else
  std::string IfRange;    // empty: none kept
};

enum class StateChange {
  Made,     // the file now holds the new state
  Gone,     // the file has gone: the job was withdrawn
  Refused,  // it held another state than those allowed (a cancel came first)
};

// One job's state file as this program last read or wrote it. From a read or
// a change on, the file is held open, so that while nobody else replaces it
// the next read and change open no name again (see platform::ReplaceableFile);
// Release lets it go, for a job that waits its turn.
class StateFile {
 public:
  explicit StateFile(std::string path);

  // The file as it is now; StateNone when it is missing or unreadable.
  JobState Read();
  // Sets the state (and the validator, when ifRange is given), other lines
  // kept, in one exchange of names with the file as it is now, provided it
  // still exists and holds one of the states allowed; otherwise it stays as it
  // is. Fails with "Unable to write to %s".
  StateChange Change(int state, std::initializer_list<int> allowed,
                     const std::string* ifRange = nullptr);
  // Whether the file may have changed since it was last read or written here.
  bool MayHaveChanged() const { return FFile.MayHaveChanged(); }
  bool Held() const { return FFile.Held(); }
  void Release() { FFile.Release(); }

 private:
  pictaro::platform::ReplaceableFile FFile;
};

}  // namespace morvane

// The notifications of changes in the jobs and state folders, read as events
// about job files and state files. New and changed files arrive written in
// place or renamed into a folder (an atomic rewrite also moves the old version
// away); a removed job file or state file withdraws its job.
#pragma once

#include <string>
#include <vector>

#include "outside/morvane/Jobs.h"

namespace morvane {

struct FolderEvent {
  enum class Kind {
    JobFile,    // the job's job file was written, replaced, moved or deleted
    StateFile,  // the same of its state file
    Overflow,   // too many changes at once: some went unreported
  };
  Kind What = Kind::JobFile;
  std::string Id;
  // Written under its own name (not replaced by a new file): a change that
  // the file's name and inode alone do not show.
  bool WrittenInPlace = false;
};

class FolderWatch {
 public:
  // Fails with "Cannot watch the data folders".
  explicit FolderWatch(const Folders& folders);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Readable when events wait.
  int Fd() const { return FFd; }
  // The events waiting, one per file in the order first reported (the many
  // events of one rewrite, or of several, make one), other names left out.
  std::vector<FolderEvent> Read();

 private:
  int FFd = -1;
  int FJobs = -1;
  int FState = -1;
};

}  // namespace morvane

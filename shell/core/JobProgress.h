// How far each active project has come: pages and pictures queued against their
// limits, and how many of its jobs the download manager has finished. Job states
// are read a few at a time on each tick, round the projects, so a tick never
// reads hundreds of state files; a job seen finished stays finished.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>

#include "jobs/JobState.h"
#include "projects/ProjectList.h"

namespace pictaro {

struct TProgress {
  int Pages = 0, MaxPages = 0;
  int Pictures = 0, MaxPictures = 0;
  int Finished = 0, Jobs = 0;
};

class TJobProgress {
 public:
  // The state of a job, as the download manager's state file tells it.
  using TStateReader = std::function<TJobState(const std::string& jobId)>;

  explicit TJobProgress(std::size_t readsPerRefresh = 64) : FReadsPerRefresh(readsPerRefresh) {}

  // Reads the states of at most readsPerRefresh unfinished jobs of the active
  // entries, going on where the last refresh stopped.
  void Refresh(const TProjectList& list, const TStateReader& readState);
  TProgress Of(const TProjectEntry& entry) const;
  // The text a person reads about it.
  static std::string Describe(const TProgress& progress);

 private:
  bool IsFinished(const TLink& link) const;

  std::size_t FReadsPerRefresh;
  std::size_t FNext = 0;  // where, among the unfinished jobs, the next refresh starts
  std::unordered_set<std::string> FFinished;
};

}  // namespace pictaro

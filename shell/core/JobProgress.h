// How far each active project has come: pages and pictures queued against their
// limits, and how many of its jobs the download manager has finished, and how
// many of those failed. Job states are read a few at a time on each tick, round
// the projects, so a tick never reads hundreds of state files; a job seen
// finished stays finished, with the state it finished in.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "jobs/JobState.h"
#include "projects/ProjectList.h"

namespace pictaro {

struct TProgress {
  int Pages = 0, MaxPages = 0;
  int Pictures = 0, MaxPictures = 0;
  int Finished = 0, Jobs = 0;
  int Failed = 0;  // of the finished ones
};

class TJobProgress {
 public:
  // The state of a job, as the download manager's state file tells it.
  using TStateReader = std::function<TJobState(const std::string& jobId)>;

  explicit TJobProgress(std::size_t readsPerRefresh = 64) : FReadsPerRefresh(readsPerRefresh) {}

  // Reads the states of at most readsPerRefresh unfinished jobs of the active
  // entries, going on where the last refresh stopped.
  void Refresh(const TProjectList& list, const TStateReader& readState);
  // A job's state read elsewhere; kept when it is a finished one.
  void Note(const std::string& jobId, TJobState state);
  // The finished state seen of the link's job; none while it was not seen
  // finished (a link marked done at an earlier close has no state to tell).
  std::optional<TJobState> FinishedState(const TLink& link) const;
  TProgress Of(const TProjectEntry& entry) const;
  // The text a person reads about it.
  static std::string Describe(const TProgress& progress);

 private:
  bool IsFinished(const TLink& link) const;

  std::size_t FReadsPerRefresh;
  std::size_t FNext = 0;  // where, among the unfinished jobs, the next refresh starts
  std::unordered_map<std::string, TJobState> FFinished;
};

}  // namespace pictaro

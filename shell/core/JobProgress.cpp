/*
 * Follows download jobs by polling a limited number of unfinished ones per Refresh and remembering
 * those that have ended. FFinished holds the end states and FNext the place where the next round
 * starts. Of combines them with a project's own counters, and Describe turns the result into text.
 */
#include "shell/core/JobProgress.h"

#include <algorithm>
#include <vector>

#include "jobs/NMJobs.h"

namespace pictaro {

// A link marked Done counts as finished even with no state noted, so Refresh doesn't read it.
bool TJobProgress::IsFinished(const TLink& link) const {
  return link.Done || FFinished.count(link.JobId) > 0;
}

void TJobProgress::Note(const std::string& jobId, TJobState state) {
  // emplace keeps the first end state noted for a job; later ones don't replace it.
  if (IsFinishedJobState(state)) FFinished.emplace(jobId, state);
}

std::optional<TJobState> TJobProgress::FinishedState(const TLink& link) const {
  const auto found = FFinished.find(link.JobId);
  if (found == FFinished.end()) return std::nullopt;
  return found->second;
}

void TJobProgress::Refresh(const TProjectList& list, const TStateReader& readState) {
  // These pointers lead into the projects' Links, so readState must not change the list or the
  // links.
  std::vector<const TLink*> unfinished;
  for (const TProjectEntry* entry : list.ActiveEntries()) {
    if (!entry->Proj) continue;
    for (const TLink& link : entry->Proj->Links) {
      if (!IsFinished(link)) unfinished.push_back(&link);
    }
  }
  if (unfinished.empty()) return;
  // Jobs that finish move the later ones forward; every unfinished job is still
  // read within a few refreshes.
  const std::size_t start = FNext % unfinished.size();
  // The cap keeps a job from being read twice in one round. With 10 unfinished jobs, start 8 and
  // count 4, the loop reads 8, 9, 0 and 1; FNext becomes 12, and if 10 remain the next round
  // starts at 2.
  const std::size_t count = std::min(FReadsPerRefresh, unfinished.size());
  for (std::size_t i = 0; i < count; ++i) {
    const TLink& link = *unfinished[(start + i) % unfinished.size()];
    Note(link.JobId, readState(link.JobId));
  }
  FNext = start + count;
}

TProgress TJobProgress::Of(const TProjectEntry& entry) const {
  TProgress progress;
  if (!entry.Proj) return progress;
  const TProj& proj = *entry.Proj;
  progress.Pages = proj.CurrPages;
  progress.MaxPages = proj.MaxPages;
  progress.Pictures = proj.CurrImages;
  progress.MaxPictures = proj.MaxImages;
  for (const TLink& link : proj.Links) {
    ++progress.Jobs;
    // The noted state is checked before Done, since only it can tell a failure. Failed jobs count
    // in Finished too.
    const auto found = FFinished.find(link.JobId);
    if (found != FFinished.end()) {
      ++progress.Finished;
      if (found->second == jsFailed) ++progress.Failed;
    } else if (link.Done) {
      ++progress.Finished;
    }
  }
  return progress;
}

std::string TJobProgress::Describe(const TProgress& progress) {
  std::string text = std::to_string(progress.Pages) + " of " + std::to_string(progress.MaxPages) +
                     " pages and " + std::to_string(progress.Pictures) + " of " +
                     std::to_string(progress.MaxPictures) + " pictures queued; " +
                     std::to_string(progress.Finished) + " of " + std::to_string(progress.Jobs) +
                     " downloads finished";
  if (progress.Failed > 0) text += ", " + std::to_string(progress.Failed) + " failed";
  return text;
}

}  // namespace pictaro

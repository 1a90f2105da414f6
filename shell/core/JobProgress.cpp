#include "shell/core/JobProgress.h"

#include <algorithm>
#include <vector>

#include "jobs/NMJobs.h"

namespace pictaro {

bool TJobProgress::IsFinished(const TLink& link) const {
  return link.Done || FFinished.count(link.JobId) > 0;
}

void TJobProgress::Refresh(const TProjectList& list, const TStateReader& readState) {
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
  const std::size_t count = std::min(FReadsPerRefresh, unfinished.size());
  for (std::size_t i = 0; i < count; ++i) {
    const TLink& link = *unfinished[(start + i) % unfinished.size()];
    if (IsFinishedJobState(readState(link.JobId))) FFinished.insert(link.JobId);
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
    if (IsFinished(link)) ++progress.Finished;
  }
  return progress;
}

std::string TJobProgress::Describe(const TProgress& progress) {
  return std::to_string(progress.Pages) + " of " + std::to_string(progress.MaxPages) +
         " pages and " + std::to_string(progress.Pictures) + " of " +
         std::to_string(progress.MaxPictures) + " pictures queued; " +
         std::to_string(progress.Finished) + " of " + std::to_string(progress.Jobs) +
         " downloads finished";
}

}  // namespace pictaro

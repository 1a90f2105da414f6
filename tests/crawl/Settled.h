// Whether a crawl has settled: every job of every active project is finished,
// no delivered page waits in the Temp folder and no journal is left. Nothing
// can add a job after that, so a test or a benchmark may stop ticking.
#pragma once

#include <string>
#include <unordered_set>

#include "crawl/Crawl.h"
#include "jobs/JobState.h"
#include "platform/Files.h"

namespace pictaro::test {

class CrawlWatch {
 public:
  bool Settled(const TProjectList& projects, const TCrawlSettings& settings, TJobQueue& jobs) {
    // The states first: a finished page job's page is in the Temp folder already.
    for (const TProjectEntry* entry : projects.ActiveEntries()) {
      if (platform::FileExists(settings.ProjectFolder(entry->Caption) + JournalName)) return false;
      for (const TLink& link : entry->Proj->Links) {
        if (FFinished.count(link.JobId)) continue;
        if (!IsFinishedJobState(jobs.State(link.JobId))) return false;
        FFinished.insert(link.JobId);  // a finished job stays finished
      }
    }
    for (const platform::DirEntry& file : platform::ListDirectory(settings.TempDir)) {
      if (TCrawl::IsPageFileName(file.Name)) return false;
    }
    return true;
  }

 private:
  std::unordered_set<std::string> FFinished;
};

}  // namespace pictaro::test

// Whether a crawl has settled: every job of every active project is finished,
// no delivered page waits in the Temp folder and no journal is left. Nothing
// can add a job after that, so a test or a benchmark may stop ticking.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "crawl/Crawl.h"
#include "jobs/JobState.h"
#include "jobs/NMJobs.h"
#include "platform/Files.h"

namespace pictaro::test {

class CrawlWatch {
 public:
  bool Settled(const TProjectList& projects, const TCrawlSettings& settings, TJobQueue& jobs) {
    // The benchmarks count the files the programs open, so the watch opens
    // nothing while neither the state folder nor Temp changed since its last
    // look (each state change and page delivery renames a file there) and
    // answers what that look found; it looks anyway once a second, for a
    // change within the clock's tick.
    std::string stateDir;
    try {
      stateDir = GetStateDir();
    } catch (const std::exception&) {
      // No download manager known: its states are read each time.
    }
    const auto now = std::chrono::steady_clock::now();
    const TVersions folders{stateDir.empty() ? std::nullopt : platform::VersionOf(stateDir),
                            platform::VersionOf(settings.TempDir)};
    if (FFolders == folders && now - FLooked < std::chrono::seconds(1)) return FSettled;
    FFolders = folders;
    FLooked = now;
    FSettled = LooksSettled(projects, settings, stateDir, jobs);
    return FSettled;
  }

 private:
  using TVersions =
      std::pair<std::optional<platform::FileVersion>, std::optional<platform::FileVersion>>;

  bool LooksSettled(const TProjectList& projects, const TCrawlSettings& settings,
                    const std::string& stateDir, TJobQueue& jobs) {
    // The states first: a finished page job's page is in the Temp folder already.
    for (const TProjectEntry* entry : projects.ActiveEntries()) {
      if (platform::FileExists(settings.ProjectFolder(entry->Caption) + JournalName)) return false;
      for (const TLink& link : entry->Proj->Links) {
        if (FFinished.count(link.JobId)) continue;
        if (!IsFinished(link.JobId, stateDir, jobs)) return false;
        FFinished.insert(link.JobId);  // a finished job stays finished
      }
    }
    for (const platform::DirEntry& file : platform::ListDirectory(settings.TempDir)) {
      if (TCrawl::IsPageFileName(file.Name)) return false;
    }
    return true;
  }

  // The download manager writes a job's log once the job has ended, so a job
  // with a log is finished, seen without opening a file. Otherwise its state
  // is read, and read again only once its state file changed.
  bool IsFinished(const std::string& jobId, const std::string& stateDir, TJobQueue& jobs) {
    if (stateDir.empty()) return IsFinishedJobState(jobs.State(jobId));
    if (platform::FileExists(stateDir + jobId + ".nml")) return true;
    const auto version = platform::VersionOf(stateDir + jobId + ".nmc");
    const auto seen = FSeen.find(jobId);
    if (version && seen != FSeen.end() && seen->second.first == *version)
      return IsFinishedJobState(seen->second.second);
    const TJobState state = jobs.State(jobId);
    if (version) FSeen[jobId] = {*version, state};
    return IsFinishedJobState(state);
  }

  std::unordered_set<std::string> FFinished;
  std::unordered_map<std::string, std::pair<platform::FileVersion, TJobState>> FSeen;
  std::optional<TVersions> FFolders;
  std::chrono::steady_clock::time_point FLooked;
  bool FSettled = false;  // what the last look found
};

}  // namespace pictaro::test

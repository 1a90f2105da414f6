// The download manager as the crawl and the new-project dialog use it: jobs are
// submitted, their state read back and their files deleted. A small interface,
// so that tests can count and fail jobs without a download manager.
#pragma once

#include <optional>
#include <string>

#include "jobs/NMJobs.h"
#include "platform/Profile.h"

namespace pictaro {

class TJobQueue {
 public:
  virtual ~TJobQueue() = default;
  // Writes the job's state file, then its job file.
  virtual void Submit(const TNMJob& job) = 0;
  // Brings every job submitted so far to disk; a record naming them is saved
  // only afterwards.
  virtual void MakeDurable() = 0;
  // The job file holds every key, so the download manager may have taken it.
  virtual bool IsWritten(const std::string& jobId) = 0;
  // The job's state; jsNoState when there is nothing usable to read.
  virtual TJobState State(const std::string& jobId) = 0;
  // Deletes the job's files; missing ones are skipped.
  virtual void Delete(const std::string& jobId) = 0;
  // Where the job delivers its file; none when its job file is gone.
  virtual std::optional<TJobTarget> Target(const std::string& jobId) = 0;
  // Why the job failed, in the download manager's words; empty when it says
  // nothing.
  virtual std::string FailureReason(const std::string& jobId) = 0;
};

// The download manager's own folders.
class TNMJobQueue : public TJobQueue {
 public:
  void Submit(const TNMJob& job) override { job.Submit(); }
  void MakeDurable() override { MakeJobsDurable(); }
  bool IsWritten(const std::string& jobId) override {
    // The keys are written one by one, "UserAgent" last, and never empty.
    const platform::IniFile jobFile(GetJobsDir() + jobId + ".nmj");
    return !jobFile.ReadString("SETTINGS", "UserAgent", "").empty();
  }
  TJobState State(const std::string& jobId) override { return GetJobState(jobId); }
  void Delete(const std::string& jobId) override { DeleteJob(jobId); }
  std::optional<TJobTarget> Target(const std::string& jobId) override {
    return GetJobTarget(jobId);
  }
  std::string FailureReason(const std::string& jobId) override {
    return GetJobFailureReason(jobId);
  }
};

}  // namespace pictaro

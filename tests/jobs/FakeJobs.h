// A job queue that records jobs instead of writing them: tests count, fail and
// finish jobs without a download manager.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "jobs/JobQueue.h"
#include "platform/Exception.h"

namespace pictaro::test {

class FakeJobs : public TJobQueue {
 public:
  void Submit(const TNMJob& job) override {
    if (BeforeStep) BeforeStep("submit");
    if (FailWhen && FailWhen(job)) {
      throw Exception(Message.empty() ? "Unable to write to " + job.JobId + ".nmj" : Message);
    }
    Submitted.push_back(job);
    States[job.JobId] = 2;
  }
  void MakeDurable() override {
    if (BeforeStep) BeforeStep("durable");
    ++DurableMarks;
    if (AfterDurable) AfterDurable();
  }
  bool IsWritten(const std::string& jobId) override { return States.count(jobId) != 0; }
  TJobState State(const std::string& jobId) override {
    const auto found = States.find(jobId);
    return found == States.end() ? jsNoState : static_cast<TJobState>(found->second);
  }
  void Delete(const std::string& jobId) override {
    if (BeforeDelete) BeforeDelete(jobId);
    Deleted.push_back(jobId);
    States.erase(jobId);
    Reasons.erase(jobId);
  }
  // What the job was submitted with, while it is written.
  std::optional<TJobTarget> Target(const std::string& jobId) override {
    if (States.count(jobId) == 0) return std::nullopt;
    for (const TNMJob& job : Submitted) {
      if (job.JobId == jobId) return TJobTarget{job.LocalFile, job.LocalFolder};
    }
    const auto found = Targets.find(jobId);
    return found == Targets.end() ? std::nullopt : std::optional<TJobTarget>(found->second);
  }
  std::string FailureReason(const std::string& jobId) override {
    const auto found = Reasons.find(jobId);
    return found == Reasons.end() ? std::string() : found->second;
  }

  // The job submitted for the address; nullptr when none was.
  const TNMJob* ForUrl(const std::string& url) const {
    for (const TNMJob& job : Submitted) {
      if (job.Url == url) return &job;
    }
    return nullptr;
  }

  std::vector<TNMJob> Submitted;
  std::map<std::string, int> States;  // written jobs; a missing one reads 100
  std::vector<std::string> Deleted;
  int DurableMarks = 0;  // how often the jobs so far were made durable
  // Targets of written jobs the test made itself (not through Submit).
  std::map<std::string, TJobTarget> Targets;
  std::map<std::string, std::string> Reasons;  // failed jobs' reasons
  std::function<bool(const TNMJob&)> FailWhen;
  std::function<void(const std::string& jobId)> BeforeDelete;
  // The message of a failing submission; by default it names the job file.
  std::string Message;
  // Run before each submission and durable mark, and after a durable mark:
  // a test throws there to stop the program at that step.
  std::function<void(const std::string& step)> BeforeStep;
  std::function<void()> AfterDurable;
};

}  // namespace pictaro::test

// The transfer engine: fetches jobs over http and https with libcurl's multi
// interface, each into its partial file, within the limits of parallel
// transfers, transfers per host, file size and time. It knows nothing of job
// states or delivery; it reports each finished transfer.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "outside/morvane/ExtraTrust.h"
#include "outside/morvane/Jobs.h"

namespace morvane {

struct TransferLimits {
  int MaxParallel = 6;
  int MaxPerHost = 2;
  std::uint64_t MaxFileSize = std::uint64_t{64} << 20;
  int ConnectTimeout = 30;
  int StallSeconds = 60;
  int MinSpeed = 1024;
  int MaxSeconds = 1800;
  // Certificate authorities trusted besides the system's; none when empty.
  std::shared_ptr<const ExtraTrust> Trust;
};

struct TransferResult {
  Job Task;
  bool Ok = false;          // a complete 2xx response is in the partial file
  long HttpStatus = 0;      // of the last response, 0 when none came
  std::uint64_t Bytes = 0;  // size of the partial file
  double Seconds = 0;
  std::string Error;  // why it failed, in words for a person
};

struct Transfer;

// Told, before the first byte of a response that starts a job's file from the
// beginning is written, the response's validator (or "" for none), when the
// job is not yet known to be fetching or its validator differs from the one
// kept. An answer that is not empty stops the job, with that reason.
using FetchingSink =
    std::function<std::string(const std::string& jobId, const std::string& validator)>;

class TransferEngine {
 public:
  explicit TransferEngine(const TransferLimits& limits, FetchingSink markFetching = {});
  ~TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

  // Queues a job. resume: the job is known to be fetching (an earlier run was),
  // and ifRange is the validator kept for it (empty for none). With a
  // validator for the bytes partialFile already holds, it asks for the rest of
  // that same version (a range and If-Range), and starts again from the first
  // byte when the server answers with the whole file; otherwise it starts with
  // an empty file.
  void Add(const Job& job, const std::string& partialFile, bool resume,
           const std::string& ifRange = {});
  // Drops a queued or running job; its partial file stays as it is.
  void Cancel(const std::string& jobId);
  bool Has(const std::string& jobId) const;
  // The jobs queued or running.
  std::vector<std::string> JobIds() const;
  bool Empty() const { return FQueuedHosts.empty() && FRunning.empty(); }

  // Starts what the limits allow, waits up to timeoutMs for the network or for
  // one of extra (whose revents it fills in), moves the transfers on, and
  // returns those that ended.
  std::vector<TransferResult> Step(std::span<curl_waitfd> extra, int timeoutMs);

 private:
  void StartQueued();
  void Start(std::unique_ptr<Transfer> transfer);
  void Restart(Transfer& transfer);
  TransferResult Finish(Transfer& transfer, CURLcode code);
  void Remove(Transfer& transfer);

  struct HostQueue {
    std::deque<std::unique_ptr<Transfer>> Waiting;
    int Running = 0;
  };

  TransferLimits FLimits;
  FetchingSink FMarkFetching;
  CURLM* FMulti;
  std::map<std::string, HostQueue> FHosts;                    // by host name
  std::map<std::string, std::string> FQueuedHosts;            // host of each waiting job
  std::map<std::string, std::unique_ptr<Transfer>> FRunning;  // by job id
};

}  // namespace morvane

#include "outside/morvane/Transfers.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "outside/morvane/LogLine.h"
#include "outside/morvane/PartialFile.h"
#include "platform/Exception.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace morvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long MaxRedirects = 10;
constexpr const char* Protocols = "http,https";

std::string HostOf(const std::string& url) {
  std::string host;
  CURLU* parsed = curl_url();
  char* part = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  return host;
}

}  // namespace

struct Transfer {
  Job Task;
  std::string PartialPath;
  std::string Host;
  bool Resume = false;
  bool Fetching = false;  // the job's state says so: an earlier run, or the first byte, wrote it
  std::string IfRange;    // the validator kept for the partial file's bytes
  const FetchingSink* MarkFetching = nullptr;
  CURL* Easy = nullptr;
  curl_slist* Headers = nullptr;
  // Of the response being received: its status line, its validators, and
  // whether its first bytes have been announced.
  std::string StatusLine;
  std::string ETag;
  std::string LastModified;
  bool Announced = false;
  PartialFile File;
  std::uint64_t ResumeFrom = 0;  // bytes the file held when the transfer started
  std::uint64_t MaxFileSize = 0;
  bool OverCap = false;
  bool Restarted = false;
  std::string WriteError;
  Clock::time_point Started;
  char ErrorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (Easy) curl_easy_cleanup(Easy);
    curl_slist_free_all(Headers);
  }

  // What a later run may send as If-Range: a strong ETag, else the
  // Last-Modified date; empty when there is neither (or it would not fit).
  std::string Validator() const {
    const std::string& validator = !ETag.empty() && !ETag.starts_with("W/") ? ETag : LastModified;
    return validator.size() <= pictaro::platform::ProfileValueMax ? validator : std::string();
  }
};

namespace {

// A response that announces a file of at most this many bytes is held in
// memory until its last byte has come, and only then written to its partial
// file: the job goes from queued to done in one change of its state, and a
// run that ends before leaves nothing to resume (it is fetched again).
constexpr curl_off_t HeldInMemoryMax = 256 * 1024;

bool IsSmallResponse(CURL* easy, std::uint64_t bytes) {
  curl_off_t length = -1;
  return curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
         length >= 0 && length <= HeldInMemoryMax &&
         bytes <= static_cast<std::uint64_t>(HeldInMemoryMax);
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (!transfer.WriteError.empty()) return 0;
  if (transfer.File.Size() + length > transfer.MaxFileSize) {
    transfer.OverCap = true;
    return 0;
  }
  if (transfer.File.InMemory() && IsSmallResponse(transfer.Easy, transfer.File.Size() + length)) {
    transfer.File.Hold(data, length);
    return length;
  }
  // A file written from its first byte: the job is marked fetching, with the
  // response's validator, before any byte of it reaches the disk, so that a
  // later run resumes only the same version. A job that fails before (no
  // answer, an error status) has its state written once only.
  if (!transfer.Announced && transfer.File.SizeOnDisk() == 0) {
    transfer.Announced = true;
    const std::string validator = transfer.Validator();
    if ((!transfer.Fetching || validator != transfer.IfRange) && transfer.MarkFetching) {
      std::string stop = (*transfer.MarkFetching)(transfer.Task.Id, validator);
      if (!stop.empty()) {
        transfer.WriteError = std::move(stop);
        return 0;
      }
    }
    transfer.Fetching = true;
    transfer.IfRange = validator;
  }
  if (transfer.File.InMemory() && !transfer.File.Create()) {
    transfer.WriteError = std::string("Cannot open the partial file: ") + std::strerror(errno);
    return 0;
  }
  if (!transfer.File.Append(data, length)) {
    transfer.WriteError = std::string("Cannot write the partial file: ") + std::strerror(errno);
    return 0;
  }
  return length;
}

// One header line: a status line starts a new response (a redirect's own
// validators are not the file's).
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer.StatusLine = pictaro::TrimBlanks(line);
    transfer.ETag.clear();
    transfer.LastModified.clear();
    return line.size();
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return line.size();
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = pictaro::TrimBlanks(line.substr(colon + 1));
  if (pictaro::EqualsIgnoringCase(name, "ETag")) transfer.ETag = value;
  if (pictaro::EqualsIgnoringCase(name, "Last-Modified")) transfer.LastModified = value;
  return line.size();
}

template <typename T>
void Set(CURL* easy, CURLoption option, T value) {
  const CURLcode code = curl_easy_setopt(easy, option, value);
  if (code != CURLE_OK)
    throw pictaro::Exception(pictaro::Format("libcurl: %s", curl_easy_strerror(code)));
}

CURL* MakeEasy(Transfer& transfer, const TransferLimits& limits) {
  CURL* easy = curl_easy_init();
  if (!easy) throw pictaro::Exception("libcurl: out of memory");
  transfer.Easy = easy;
  const Job& job = transfer.Task;
  Set(easy, CURLOPT_URL, job.Url.c_str());
  Set(easy, CURLOPT_PROTOCOLS_STR, Protocols);
  Set(easy, CURLOPT_REDIR_PROTOCOLS_STR, Protocols);
  Set(easy, CURLOPT_FOLLOWLOCATION, 1L);
  Set(easy, CURLOPT_MAXREDIRS, MaxRedirects);
  if (!job.UserAgent.empty()) Set(easy, CURLOPT_USERAGENT, job.UserAgent.c_str());
  if (!job.Referer.empty()) Set(easy, CURLOPT_REFERER, job.Referer.c_str());
  Set(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.ConnectTimeout));
  // A server that drips its bytes would hold a slot of its host for ever: a
  // transfer slower than MinSpeed over StallSeconds fails, and so does any
  // transfer that takes longer than MaxSeconds in all.
  Set(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.MinSpeed));
  Set(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.StallSeconds));
  Set(easy, CURLOPT_TIMEOUT, static_cast<long>(limits.MaxSeconds));
  Set(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxFileSize));
  Set(easy, CURLOPT_FAILONERROR, 1L);
  Set(easy, CURLOPT_NOSIGNAL, 1L);
  Set(easy, CURLOPT_ERRORBUFFER, transfer.ErrorBuffer);
  Set(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  Set(easy, CURLOPT_WRITEDATA, &transfer);
  Set(easy, CURLOPT_HEADERFUNCTION, ReadHeader);
  Set(easy, CURLOPT_HEADERDATA, &transfer);
  Set(easy, CURLOPT_PRIVATE, &transfer);
  if (limits.Trust) limits.Trust->ApplyTo(easy);
  curl_slist_free_all(transfer.Headers);
  transfer.Headers = nullptr;
  if (transfer.ResumeFrom > 0) {
    // The rest of the same file only: a server whose file changed answers
    // with the whole new one.
    Set(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(transfer.ResumeFrom));
    transfer.Headers = curl_slist_append(nullptr, ("If-Range: " + transfer.IfRange).c_str());
    if (!transfer.Headers) throw pictaro::Exception("libcurl: out of memory");
    Set(easy, CURLOPT_HTTPHEADER, transfer.Headers);
  }
  return easy;
}

// The server did not take the range asked for: a 200 answer to a resumed
// request, or 416 for a range it cannot give (which libcurl does not count as
// an error when resuming).
bool RangeRefused(CURLcode code, long status) { return code == CURLE_RANGE_ERROR || status == 416; }

// Why a connection or transfer failed, in curl's words; a connection that
// could not be made, in the system's ("Connection refused").
std::string TransferReason(CURL* easy, CURLcode code, const char* errorBuffer) {
  long osErrno = 0;
  if (code == CURLE_COULDNT_CONNECT &&
      curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno) == CURLE_OK && osErrno != 0)
    return std::strerror(static_cast<int>(osErrno));
  return errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
}

}  // namespace

TransferEngine::TransferEngine(const TransferLimits& limits, FetchingSink markFetching)
    : FLimits(limits), FMarkFetching(std::move(markFetching)), FMulti(curl_multi_init()) {
  if (!FMulti) throw pictaro::Exception("libcurl: out of memory");
  curl_multi_setopt(FMulti, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(limits.MaxParallel));
  curl_multi_setopt(FMulti, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(limits.MaxPerHost));
}

TransferEngine::~TransferEngine() {
  for (auto& [id, transfer] : FRunning) curl_multi_remove_handle(FMulti, transfer->Easy);
  FRunning.clear();
  curl_multi_cleanup(FMulti);
}

void TransferEngine::Add(const Job& job, const std::string& partialFile, bool resume,
                         const std::string& ifRange) {
  auto transfer = std::make_unique<Transfer>();
  transfer->Task = job;
  transfer->PartialPath = partialFile;
  // Bytes whose version cannot be named are not resumed.
  transfer->Resume = resume && !ifRange.empty();
  transfer->Fetching = resume;
  transfer->IfRange = ifRange;
  transfer->MarkFetching = FMarkFetching ? &FMarkFetching : nullptr;
  transfer->Host = HostOf(job.Url);
  transfer->MaxFileSize = FLimits.MaxFileSize;
  FQueuedHosts[job.Id] = transfer->Host;
  FHosts[transfer->Host].Waiting.push_back(std::move(transfer));
}

bool TransferEngine::Has(const std::string& jobId) const {
  return FRunning.count(jobId) || FQueuedHosts.count(jobId);
}

std::vector<std::string> TransferEngine::JobIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, host] : FQueuedHosts) ids.push_back(id);
  for (const auto& [id, transfer] : FRunning) ids.push_back(id);
  return ids;
}

void TransferEngine::Cancel(const std::string& jobId) {
  if (const auto queued = FQueuedHosts.find(jobId); queued != FQueuedHosts.end()) {
    std::erase_if(FHosts[queued->second].Waiting,
                  [&](const auto& transfer) { return transfer->Task.Id == jobId; });
    FQueuedHosts.erase(queued);
  }
  const auto found = FRunning.find(jobId);
  if (found == FRunning.end()) return;
  Remove(*found->second);
  FRunning.erase(found);
}

void TransferEngine::Remove(Transfer& transfer) {
  curl_multi_remove_handle(FMulti, transfer.Easy);
  --FHosts[transfer.Host].Running;
}

// Starts waiting transfers host by host, within both limits; a host with
// nothing running or waiting is forgotten.
void TransferEngine::StartQueued() {
  for (auto host = FHosts.begin(); host != FHosts.end();) {
    HostQueue& queue = host->second;
    while (!queue.Waiting.empty() && queue.Running < FLimits.MaxPerHost &&
           FRunning.size() < static_cast<size_t>(FLimits.MaxParallel)) {
      auto transfer = std::move(queue.Waiting.front());
      queue.Waiting.pop_front();
      FQueuedHosts.erase(transfer->Task.Id);
      ++queue.Running;
      Start(std::move(transfer));
    }
    host = queue.Waiting.empty() && queue.Running == 0 ? FHosts.erase(host) : std::next(host);
  }
}

void TransferEngine::Start(std::unique_ptr<Transfer> transfer) {
  transfer->Started = Clock::now();
  if (!transfer->Resume) {
    transfer->File.Begin(transfer->PartialPath);
  } else if (!transfer->File.Open(transfer->PartialPath, true)) {
    transfer->WriteError = std::string("Cannot open the partial file: ") + std::strerror(errno);
  }
  transfer->ResumeFrom = transfer->File.Size();
  MakeEasy(*transfer, FLimits);
  Transfer& started = *transfer;
  FRunning[transfer->Task.Id] = std::move(transfer);
  // A transfer that cannot write fails on its first bytes, through the same road.
  if (curl_multi_add_handle(FMulti, started.Easy) != CURLM_OK)
    throw pictaro::Exception("libcurl: cannot start a transfer");
}

void TransferEngine::Restart(Transfer& transfer) {
  curl_multi_remove_handle(FMulti, transfer.Easy);
  curl_easy_cleanup(transfer.Easy);
  transfer.Easy = nullptr;
  if (!transfer.File.Truncate())
    transfer.WriteError = std::string("Cannot write the partial file: ") + std::strerror(errno);
  transfer.ResumeFrom = 0;
  transfer.Restarted = true;
  transfer.Announced = false;
  MakeEasy(transfer, FLimits);
  curl_multi_add_handle(FMulti, transfer.Easy);
}

TransferResult TransferEngine::Finish(Transfer& transfer, CURLcode code) {
  TransferResult result;
  result.Task = transfer.Task;
  curl_easy_getinfo(transfer.Easy, CURLINFO_RESPONSE_CODE, &result.HttpStatus);
  result.Bytes = transfer.File.Size();
  result.Seconds = std::chrono::duration<double>(Clock::now() - transfer.Started).count();
  if (transfer.OverCap || code == CURLE_FILESIZE_EXCEEDED) {
    result.Error = pictaro::Format("Larger than the limit of %llu bytes",
                                   static_cast<unsigned long long>(transfer.MaxFileSize));
  } else if (!transfer.WriteError.empty()) {
    result.Error = transfer.WriteError;
  } else if (code == CURLE_HTTP_RETURNED_ERROR ||
             (code == CURLE_OK && (result.HttpStatus < 200 || result.HttpStatus >= 300))) {
    result.Error = HttpReason(result.HttpStatus, transfer.StatusLine);
  } else if (code != CURLE_OK) {
    result.Error = TransferReason(transfer.Easy, code, transfer.ErrorBuffer);
  } else if (!transfer.File.Close()) {
    result.Error = std::string("Cannot write the partial file: ") + std::strerror(errno);
  } else {
    result.Ok = true;
  }
  return result;
}

std::vector<TransferResult> TransferEngine::Step(std::span<curl_waitfd> extra, int timeoutMs) {
  StartQueued();
  curl_multi_poll(FMulti, extra.data(), static_cast<unsigned>(extra.size()), timeoutMs, nullptr);
  int stillRunning = 0;
  curl_multi_perform(FMulti, &stillRunning);

  std::vector<TransferResult> ended;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(FMulti, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    long status = 0;
    curl_easy_getinfo(transfer->Easy, CURLINFO_RESPONSE_CODE, &status);
    if (RangeRefused(message->data.result, status) && !transfer->Restarted &&
        transfer->ResumeFrom > 0) {
      Restart(*transfer);  // starts over from the first byte
      continue;
    }
    ended.push_back(Finish(*transfer, message->data.result));
    const std::string id = transfer->Task.Id;
    Remove(*transfer);
    FRunning.erase(id);
  }
  StartQueued();
  return ended;
}

}  // namespace morvane

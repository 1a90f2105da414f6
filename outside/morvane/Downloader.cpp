#include "outside/morvane/Downloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <system_error>

#include "outside/morvane/Delivery.h"
#include "outside/morvane/LogLine.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace morvane {

namespace platform = pictaro::platform;

namespace {

// How long a job file is left alone after it was written before it is read:
// its writer writes one key at a time, each in a fraction of a millisecond,
// so the file is read about once rather than once per key.
constexpr auto JobFileSettle = std::chrono::milliseconds(20);

// Up to this many jobs queued or being fetched, a job's state file stays open
// from the moment it was read to its first change; a longer queue lets them
// go, well within the descriptors a process may hold.
constexpr size_t HeldStateFilesMax = 256;

TransferLimits LimitsOf(const Settings& settings) {
  TransferLimits limits;
  limits.MaxParallel = settings.MaxParallel;
  limits.MaxPerHost = settings.MaxPerHost;
  limits.MaxFileSize = settings.MaxFileSize;
  limits.ConnectTimeout = settings.ConnectTimeout;
  limits.StallSeconds = settings.StallSeconds;
  limits.MinSpeed = settings.MinSpeed;
  limits.MaxSeconds = settings.MaxSeconds;
  if (!settings.ExtraCaFile.empty()) {
    limits.Trust = std::make_shared<const ExtraTrust>(settings.ExtraCaFile);
  }
  return limits;
}

bool IsWebAddress(std::string_view url) {
  const auto startsWith = [&](std::string_view prefix) {
    return pictaro::EqualsIgnoringCase(url.substr(0, prefix.size()), prefix);
  };
  return startsWith("http://") || startsWith("https://");
}

// A full path naming an existing folder: a relative one would depend on where
// this program happens to run.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return path.starts_with('/') && std::filesystem::is_directory(path, error);
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

bool IsFinal(int state) {
  return state == StateCancelled || state == StateFailed || state == StateDone;
}

std::string Outcome(const TransferResult& result) {
  return pictaro::Format("HTTP %ld, %llu bytes, %.2f s", result.HttpStatus,
                         static_cast<unsigned long long>(result.Bytes), result.Seconds);
}

}  // namespace

Downloader::Downloader(const Settings& settings, std::ostream& out)
    : FSettings(settings),
      FFolders(settings.DataDir),
      FOut(out),
      FWatch(FFolders),
      FEngine(LimitsOf(settings), [this](const std::string& id, const std::string& validator) {
        return MarkFetching(id, validator);
      }) {}

void Downloader::Run(int signalFd) {
  const auto rescanPeriod = std::chrono::seconds(FSettings.RescanSeconds);
  Rescan(true);
  auto nextRescan = Clock::now() + rescanPeriod;
  for (;;) {
    curl_waitfd extra[2] = {{FWatch.Fd(), CURL_WAIT_POLLIN, 0}, {signalFd, CURL_WAIT_POLLIN, 0}};
    const auto wake = std::min(nextRescan, NextSettled().value_or(nextRescan));
    const auto untilWake =
        std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
    const int timeoutMs = static_cast<int>(std::max<long long>(untilWake, 0));
    for (const TransferResult& result : FEngine.Step(extra, timeoutMs)) {
      try {
        Finish(result);
      } catch (const pictaro::Exception& error) {
        ReportError(result.Task.Id, error);  // its state stays "fetching": a restart retries it
      }
    }
    if (extra[1].revents) return;  // SIGINT or SIGTERM: jobs in progress resume next time
    if (extra[0].revents) OnFolderEvents();
    ConsiderSettled();
    if (Clock::now() >= nextRescan) {
      Rescan(false);
      nextRescan = Clock::now() + rescanPeriod;
    }
    if (FSettings.ExitWhenIdle && FEngine.Empty()) {
      Rescan(true);
      if (FEngine.Empty()) return;
    }
  }
}

// The safety net behind the notifications, and what follows their overflow.
// Costing next to nothing when nothing changed, it lists the jobs folder only
// when the folder changed (or when asked), reads the files of a job left
// waiting only when they changed, and looks at the state files of the jobs
// queued or being fetched by their status.
void Downloader::Rescan(bool listAnyway) {
  const auto folder = platform::VersionOf(platform::ExcludeTrailingDelimiter(FFolders.Jobs));
  if (listAnyway || folder != FJobsFolder) {
    FJobsFolder = folder;
    ListAndConsider();
  } else {
    std::vector<std::string> changed;
    for (const auto& [id, waiting] : FWaiting)
      if (!WaitsUnchanged(id)) changed.push_back(id);
    for (const std::string& id : changed) Consider(id);
  }
  for (const std::string& id : FEngine.JobIds()) CheckWithdrawn(id, false);
}

void Downloader::ListAndConsider() {
  std::set<std::string> present;
  for (const std::string& id : ListJobIds(FFolders)) {
    present.insert(id);
    if (!WaitsUnchanged(id)) Consider(id);
  }
  // Job files that went while no notification said so.
  for (const std::string& id : FEngine.JobIds())
    if (!present.count(id)) Cancel(id, true);
  std::erase_if(FSettled, [&](const std::string& id) { return !present.count(id); });
  std::erase_if(FWaiting, [&](const auto& waiting) { return !present.count(waiting.first); });
}

bool Downloader::WaitsUnchanged(const std::string& id) const {
  const auto waiting = FWaiting.find(id);
  return waiting != FWaiting.end() &&
         waiting->second.JobFile == platform::VersionOf(FFolders.JobFile(id)) &&
         waiting->second.StateFile == platform::VersionOf(FFolders.StateFile(id));
}

void Downloader::OnFolderEvents() {
  for (const FolderEvent& event : FWatch.Read()) {
    switch (event.What) {
      case FolderEvent::Kind::Overflow:
        Rescan(true);
        break;
      case FolderEvent::Kind::JobFile:
        OnJobFileEvent(event.Id);
        break;
      case FolderEvent::Kind::StateFile:
        OnStateFileEvent(event.Id, event.WrittenInPlace);
        break;
    }
  }
}

// A name moved away may only have been exchanged with its new version by an
// atomic rewrite: whether the job file is really gone is looked up.
void Downloader::OnJobFileEvent(const std::string& id) {
  if (platform::FileExists(FFolders.JobFile(id))) {
    if (!FSettled.count(id) && !FEngine.Has(id)) FSettling[id] = Clock::now() + JobFileSettle;
    return;
  }
  FSettling.erase(id);
  FSettled.erase(id);
  FWaiting.erase(id);
  if (FEngine.Has(id)) Cancel(id, true);
}

std::optional<Downloader::Clock::time_point> Downloader::NextSettled() const {
  std::optional<Clock::time_point> next;
  for (const auto& [id, settled] : FSettling)
    if (!next || settled < *next) next = settled;
  return next;
}

void Downloader::ConsiderSettled() {
  const auto now = Clock::now();
  std::vector<std::string> settled;
  for (const auto& [id, when] : FSettling)
    if (when <= now) settled.push_back(id);
  for (const std::string& id : settled) Consider(id);
}

// The state file of a job queued or being fetched may have been deleted or set
// to "cancelled"; a job left waiting on its state may now be taken. Other jobs'
// state files (this program's own changes among them) are not looked at.
void Downloader::OnStateFileEvent(const std::string& id, bool writtenInPlace) {
  if (FEngine.Has(id)) return CheckWithdrawn(id, writtenInPlace);
  if (FWaiting.count(id)) Consider(id);
}

// A job queued or being fetched whose state file went, or was set to
// "cancelled". The file is read only when it may have changed since this
// program last read or wrote it.
void Downloader::CheckWithdrawn(const std::string& id, bool writtenInPlace) {
  if (!platform::FileExists(FFolders.StateFile(id))) return Cancel(id, true);
  StateFile& state = StateOf(id);
  if (!writtenInPlace && !state.MayHaveChanged()) return;
  const bool held = state.Held();
  const int now = state.Read().State;
  if (!held) state.Release();
  if (now == StateCancelled) {
    FSettled.insert(id);
    Cancel(id, false);
  }
}

// Takes a job when it is complete and waiting, or was being fetched when an
// earlier run ended. The job file is read first: it is what changes while the
// submitting program writes it key by key.
void Downloader::Consider(const std::string& id) {
  FSettling.erase(id);
  if (FSettled.count(id) || FEngine.Has(id)) return;
  const JobFile file = ReadJobFile(FFolders, id);
  if (file.Status == JobFile::Kind::Incomplete) return Wait(id);
  StateFile state(FFolders.StateFile(id));
  const JobState seen = state.Read();
  if (IsFinal(seen.State)) {
    FWaiting.erase(id);
    FSettled.insert(id);
    return;
  }
  if (seen.State != StateQueued && seen.State != StateFetching) return Wait(id);
  FWaiting.erase(id);
  try {
    if (file.Status == JobFile::Kind::Unreadable) {
      Job unknown;
      unknown.Id = id;
      return Fail(unknown, file.Error, state);
    }
    Take(file.Task, seen, std::move(state));
  } catch (const pictaro::Exception& error) {
    ReportError(id, error);
    FWaiting[id] = {};  // not taken: tried again at the next rescan
  }
}

void Downloader::Wait(const std::string& id) {
  const auto jobFile = platform::VersionOf(FFolders.JobFile(id));
  if (!jobFile) {  // gone meanwhile: nothing to wait for
    FWaiting.erase(id);
    return;
  }
  FWaiting[id] = {jobFile, platform::VersionOf(FFolders.StateFile(id))};
}

void Downloader::Take(const Job& job, const JobState& seen, StateFile state) {
  if (!IsWebAddress(job.Url)) return Fail(job, "Only http and https addresses are fetched", state);
  if (HasControlBytes(job.Url)) return Fail(job, "The address holds control bytes", state);
  if (SafeLocalName(job.LocalFile, job.Id, job.Url).empty())
    return Fail(job, "LocalFile holds control characters", state);
  if (!IsFolder(job.LocalFolder))
    return Fail(job, "LocalFolder is not an existing folder's full path", state);
  // Bytes left in a partial file are this job's only when a run was fetching it.
  const bool resume = seen.State == StateFetching;
  if (FStates.size() >= HeldStateFilesMax) state.Release();
  FStates.insert_or_assign(job.Id, std::move(state));
  FEngine.Add(job, FFolders.PartialFile(job.Id), resume, resume ? seen.IfRange : std::string());
}

// Marks the job fetching, with its response's validator, before the first
// byte of its file is written; a job withdrawn or cancelled meanwhile stops.
std::string Downloader::MarkFetching(const std::string& id, const std::string& validator) {
  try {
    switch (StateOf(id).Change(StateFetching, {StateQueued, StateFetching}, &validator)) {
      case StateChange::Made:
        return {};
      case StateChange::Gone:
        return "The job was withdrawn";
      case StateChange::Refused:
        FSettled.insert(id);
        return "The job was cancelled";
    }
  } catch (const pictaro::Exception& error) {
    return error.what();
  }
  return {};
}

void Downloader::Finish(const TransferResult& result) {
  const Job& job = result.Task;
  auto held = FStates.extract(job.Id);
  StateFile state = held ? std::move(held.mapped()) : StateFile(FFolders.StateFile(job.Id));
  const std::string partial = FFolders.PartialFile(job.Id);
  // Withdrawn or cancelled while its last bytes arrived.
  if (!platform::FileExists(FFolders.JobFile(job.Id)) ||
      !platform::FileExists(FFolders.StateFile(job.Id)))
    return Cancel(job.Id, true);
  if (state.Read().State == StateCancelled) {
    FSettled.insert(job.Id);
    return Cancel(job.Id, false);
  }
  std::string error = result.Error;
  std::string delivered;
  if (result.Ok) {
    const Delivered done =
        Deliver(partial, job.LocalFolder, SafeLocalName(job.LocalFile, job.Id, job.Url));
    delivered = done.Path;
    error = done.Error;
  }
  if (!error.empty()) platform::DeleteFileIfExists(partial);
  // The job may have been withdrawn or cancelled while it was delivered: then
  // the file is taken back and the state stays as the other program left it.
  const int final = error.empty() ? StateDone : StateFailed;
  const StateChange change = state.Change(final, {StateQueued, StateFetching});
  FSettled.insert(job.Id);
  if (change != StateChange::Made) {
    if (!delivered.empty()) platform::DeleteFileIfExists(delivered);
    return Cancel(job.Id, change == StateChange::Gone);
  }
  if (!error.empty()) {
    Record(job.Id, FailedLine(job.Url, Outcome(result), error));
  } else {
    Record(job.Id, DoneLine(job.Url, Outcome(result), delivered));
  }
}

// Fails a job refused before it was fetched.
void Downloader::Fail(const Job& job, const std::string& error, StateFile& state) {
  FSettled.insert(job.Id);
  platform::DeleteFileIfExists(FFolders.PartialFile(job.Id));
  const StateChange change = state.Change(StateFailed, {StateQueued, StateFetching});
  if (change == StateChange::Gone) return Cancel(job.Id, true);
  if (change == StateChange::Made) Record(job.Id, FailedLine(job.Url, "not fetched", error));
}

// Stops a job. When its files were removed (the submitting program withdrew
// it) the log goes too, so nothing of it is left behind; a job cancelled
// through its state keeps state and log.
void Downloader::Cancel(const std::string& id, bool filesRemoved) {
  FEngine.Cancel(id);
  FStates.erase(id);
  platform::DeleteFileIfExists(FFolders.PartialFile(id));
  if (filesRemoved) {
    platform::DeleteFileIfExists(FFolders.LogFile(id));
    FOut << id << " cancelled" << std::endl;
  } else {
    Record(id, "cancelled");
  }
}

StateFile& Downloader::StateOf(const std::string& id) {
  return FStates.try_emplace(id, FFolders.StateFile(id)).first->second;
}

void Downloader::ReportError(const std::string& id, const pictaro::Exception& error) const {
  std::cerr << id << " " << error.what() << std::endl;
}

void Downloader::Record(const std::string& id, const std::string& line) const {
  // The log first, so whoever reads the line on standard output finds the log
  // written. The submitting program deletes a job's state file before its log:
  // a state file gone once the log is written means the log may have come after
  // that deletion, and it goes too.
  const std::string text = Now() + " " + line + "\n";
  const std::string log = FFolders.LogFile(id);
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    // The log is for a person watching; a short write loses only log text.
    if (write(fd, text.data(), text.size()) < 0) errno = 0;
    close(fd);
    if (!platform::FileExists(FFolders.StateFile(id))) platform::DeleteFileIfExists(log);
  }
  FOut << id << " " << line << std::endl;
}

}  // namespace morvane

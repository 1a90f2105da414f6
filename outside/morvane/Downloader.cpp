#include "outside/morvane/Downloader.h"

#include <fcntl.h>
#include <sys/inotify.h>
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
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace morvane {

namespace platform = pictaro::platform;

namespace {

using Clock = std::chrono::steady_clock;

// New job files arrive written in place or renamed into the folder; a removed
// job file withdraws its job. The state folder is not watched: the program
// rewrites its files itself, and the rescan looks at the state of each job
// being fetched.
constexpr uint32_t JobsMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;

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

std::string Outcome(const TransferResult& result) {
  return pictaro::Format("HTTP %ld, %llu bytes, %.2f s", result.HttpStatus,
                         static_cast<unsigned long long>(result.Bytes), result.Seconds);
}

}  // namespace

Downloader::Downloader(const Settings& settings, std::ostream& out)
    : FSettings(settings),
      FFolders(settings.DataDir),
      FOut(out),
      FEngine(LimitsOf(settings), [this](const std::string& id, const std::string& validator) {
        return KeepValidator(id, validator);
      }) {
  FInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FInotify < 0) throw pictaro::Exception("Cannot watch the data folders");
  if (inotify_add_watch(FInotify, FFolders.Jobs.c_str(), JobsMask) < 0)
    throw pictaro::Exception("Cannot watch the data folders");
}

Downloader::~Downloader() { close(FInotify); }

void Downloader::Run(int signalFd) {
  const auto rescanPeriod = std::chrono::seconds(FSettings.RescanSeconds);
  Rescan();
  auto nextRescan = Clock::now() + rescanPeriod;
  for (;;) {
    curl_waitfd extra[2] = {{FInotify, CURL_WAIT_POLLIN, 0}, {signalFd, CURL_WAIT_POLLIN, 0}};
    const auto untilRescan =
        std::chrono::duration_cast<std::chrono::milliseconds>(nextRescan - Clock::now()).count();
    const int timeoutMs = static_cast<int>(std::clamp<long long>(untilRescan, 0, 1000));
    for (const TransferResult& result : FEngine.Step(extra, timeoutMs)) {
      try {
        Finish(result);
      } catch (const pictaro::Exception& error) {
        ReportError(result.Task.Id, error);  // its state stays "fetching": a restart retries it
      }
    }
    if (extra[1].revents) return;  // SIGINT or SIGTERM: jobs in progress resume next time
    if (extra[0].revents) ReadFolderEvents();
    if (Clock::now() >= nextRescan || (FSettings.ExitWhenIdle && FEngine.Empty())) {
      Rescan();
      nextRescan = Clock::now() + rescanPeriod;
      if (FSettings.ExitWhenIdle && FEngine.Empty()) return;
    }
  }
}

void Downloader::Rescan() {
  std::set<std::string> present;
  for (const std::string& id : ListJobIds(FFolders)) {
    present.insert(id);
    if (FEngine.Has(id)) {
      CheckWithdrawn(id);
    } else {
      Consider(id);
    }
  }
  // Job files that went while no notification said so.
  for (const std::string& id : FEngine.JobIds())
    if (!present.count(id)) Cancel(id, true);
  std::erase_if(FSettled, [&](const std::string& id) { return !present.count(id); });
}

// A job being fetched whose state file went, or was set to "cancelled".
void Downloader::CheckWithdrawn(const std::string& id) {
  if (!platform::FileExists(FFolders.StateFile(id))) return Cancel(id, true);
  if (ReadState(FFolders, id).State == StateCancelled) {
    FSettled.insert(id);
    Cancel(id, false);
  }
}

// Takes a job when it is complete and waiting, or was being fetched when an
// earlier run ended.
void Downloader::Consider(const std::string& id) {
  if (FSettled.count(id) || FEngine.Has(id)) return;
  const JobState state = ReadState(FFolders, id);
  if (state.State == StateCancelled || state.State == StateFailed || state.State == StateDone) {
    FSettled.insert(id);
    return;
  }
  if (state.State != StateQueued && state.State != StateFetching) return;
  const JobFile file = ReadJobFile(FFolders, id);
  if (file.Status == JobFile::Kind::Incomplete) return;
  try {
    if (file.Status == JobFile::Kind::Unreadable) {
      Job unknown;
      unknown.Id = id;
      return Fail(unknown, file.Error);
    }
    Take(file.Task, state);
  } catch (const pictaro::Exception& error) {
    ReportError(id, error);  // not taken; the next rescan tries again
  }
}

void Downloader::Take(const Job& job, const JobState& state) {
  if (!IsWebAddress(job.Url)) return Fail(job, "Only http and https addresses are fetched");
  if (HasControlBytes(job.Url)) return Fail(job, "The address holds control bytes");
  if (SafeLocalName(job.LocalFile, job.Id, job.Url).empty())
    return Fail(job, "LocalFile holds control characters");
  if (!IsFolder(job.LocalFolder))
    return Fail(job, "LocalFolder is not an existing folder's full path");
  // Bytes left in a partial file are this job's only when a run was fetching it.
  const bool resume = state.State == StateFetching;
  if (!resume) {
    const std::string noValidator;
    switch (ChangeState(FFolders, job.Id, StateFetching, {StateQueued}, &noValidator)) {
      case StateChange::Made:
        break;
      case StateChange::Gone:
        return;  // withdrawn before it started
      case StateChange::Refused:
        FSettled.insert(job.Id);  // cancelled before it started
        return;
    }
  }
  FEngine.Add(job, FFolders.PartialFile(job.Id), resume, resume ? state.IfRange : std::string());
}

// Kept in the state file before the first byte of the file is written; a job
// withdrawn or cancelled meanwhile stops there.
bool Downloader::KeepValidator(const std::string& id, const std::string& validator) {
  try {
    return ChangeState(FFolders, id, StateFetching, {StateFetching}, &validator) ==
           StateChange::Made;
  } catch (const pictaro::Exception& error) {
    ReportError(id, error);
    return false;
  }
}

void Downloader::Finish(const TransferResult& result) {
  const Job& job = result.Task;
  const std::string partial = FFolders.PartialFile(job.Id);
  // Withdrawn or cancelled while its last bytes arrived.
  if (!platform::FileExists(FFolders.JobFile(job.Id)) ||
      !platform::FileExists(FFolders.StateFile(job.Id)))
    return Cancel(job.Id, true);
  if (ReadState(FFolders, job.Id).State == StateCancelled) {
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
  const int state = error.empty() ? StateDone : StateFailed;
  const StateChange change = ChangeState(FFolders, job.Id, state, {StateFetching});
  FSettled.insert(job.Id);
  if (change != StateChange::Made) {
    if (!delivered.empty()) platform::DeleteFileIfExists(delivered);
    return Cancel(job.Id, change == StateChange::Gone);
  }
  if (!error.empty()) {
    Record(job.Id, "failed " + job.Url + " (" + Outcome(result) + "): " + error);
  } else {
    Record(job.Id, "done " + job.Url + " (" + Outcome(result) + ") -> " + delivered);
  }
}

void Downloader::Fail(const Job& job, const std::string& error) {
  FSettled.insert(job.Id);
  platform::DeleteFileIfExists(FFolders.PartialFile(job.Id));
  const StateChange change =
      ChangeState(FFolders, job.Id, StateFailed, {StateQueued, StateFetching});
  if (change == StateChange::Gone) return Cancel(job.Id, true);
  if (change == StateChange::Made)
    Record(job.Id, "failed " + (job.Url.empty() ? std::string() : job.Url + ": ") + error);
}

// Stops a job. When its files were removed (the submitting program withdrew
// it) the log goes too, so nothing of it is left behind; a job cancelled
// through its state keeps state and log.
void Downloader::Cancel(const std::string& id, bool filesRemoved) {
  FEngine.Cancel(id);
  platform::DeleteFileIfExists(FFolders.PartialFile(id));
  if (filesRemoved) {
    platform::DeleteFileIfExists(FFolders.LogFile(id));
    FOut << id << " cancelled" << std::endl;
  } else {
    Record(id, "cancelled");
  }
}

void Downloader::ReadFolderEvents() {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t length = read(FInotify, buffer, sizeof buffer);
    if (length <= 0) return;
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        Rescan();
        continue;
      }
      if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
      const std::string name = event->name;
      // A name moved away may only have been exchanged with its new version by
      // an atomic rewrite: the handlers look whether the file is really gone.
      const bool removed = event->mask & (IN_DELETE | IN_MOVED_FROM);
      const std::string id = JobIdOfFileName(name, ".nmj");
      if (!id.empty()) OnJobFileEvent(id, removed);
    }
  }
}

void Downloader::OnJobFileEvent(const std::string& id, bool removed) {
  if (!removed) return Consider(id);
  if (platform::FileExists(FFolders.JobFile(id))) return;  // rewritten in place
  FSettled.erase(id);
  if (FEngine.Has(id)) Cancel(id, true);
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

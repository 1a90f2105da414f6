#include "jobs/NMJobs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#include "jobs/JobId.h"
#include "jobs/JobLog.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Version.h"
#include "platform/WindowClass.h"

namespace pictaro {

namespace {

using platform::Hive;
using platform::RegStatus;

constexpr const char* AppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe";
constexpr const char* NetMorvaneKey = "SOFTWARE\\Net Morvane";
constexpr const char* PictaroKey = "Software\\Zelmor\\Pictaro";
constexpr const char* NextIdValue = "NextID";
constexpr std::uint32_t FirstJobId = 0x10000001;

bool ExistingFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the registry says the download manager is; empty when it says nowhere
// that holds a file.
std::string LookUpNMExePath() {
  const auto appPath = platform::RegReadString(Hive::LocalMachine, AppPathsKey, "");
  if (appPath.Status == RegStatus::Ok && ExistingFile(appPath.Value)) return appPath.Value;

  const auto installDir = platform::RegReadString(Hive::CurrentUser, NetMorvaneKey, "InstallDir1");
  const std::string folder = installDir.Status == RegStatus::Ok ? installDir.Value : "";
  const std::string path = folder + platform::PathDelim + std::string(NMExeName);
  if (ExistingFile(path)) return path;
  return {};
}

}  // namespace

std::string GetNMExePath() {
  // Every job's files are found through this path, so it is looked up again
  // only when a registry file changed (each write makes a new file) or the
  // program is gone: a look at the files' status instead of two reads a call.
  struct TLookUp {
    std::string MachineFile, UserFile;
    std::optional<platform::FileVersion> Machine, User;
    std::string Path;
    bool SameRegistry(const TLookUp& other) const {
      return MachineFile == other.MachineFile && UserFile == other.UserFile &&
             Machine == other.Machine && User == other.User;
    }
  };
  static std::mutex lock;
  static TLookUp last;
  TLookUp now;
  now.MachineFile = platform::RegistryHivePath(Hive::LocalMachine);
  now.UserFile = platform::RegistryHivePath(Hive::CurrentUser);
  now.Machine = platform::VersionOf(now.MachineFile);
  now.User = platform::VersionOf(now.UserFile);
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (!last.Path.empty() && now.SameRegistry(last) && ExistingFile(last.Path)) return last.Path;
  }
  now.Path = LookUpNMExePath();
  if (now.Path.empty()) {
    throw Exception(
        "This program requires Net Morvane 3.0 or higher.\n"
        "Please download it from " PICTARO_NM_WEB_ADDRESS);
  }
  const std::lock_guard<std::mutex> guard(lock);
  last = now;
  return now.Path;
}

std::string GetNMDir() {
  const std::string exePath = GetNMExePath();
  return exePath.substr(0, exePath.rfind(platform::PathDelim)) + platform::PathDelim;
}

namespace {

// The data folders inside the download manager's folder, for a call that
// needs more than one of them and so looks the installation up once.
std::string JobsDirIn(const std::string& nmDir) { return nmDir + "Data/Jobs/"; }
std::string StateDirIn(const std::string& nmDir) { return nmDir + "Data/State/"; }
std::string PartialDirIn(const std::string& nmDir) { return nmDir + "Data/Partial/"; }

}  // namespace

std::string GetJobsDir() { return JobsDirIn(GetNMDir()); }
std::string GetStateDir() { return StateDirIn(GetNMDir()); }
std::string GetPartialDir() { return PartialDirIn(GetNMDir()); }

namespace {

// The identifiers this process has reserved and not handed out yet. The
// counter on disk holds the last of them, so no other copy of the program
// hands any of them out, not even after a power cut. They are handed out
// from memory while the hive's name still leads to the version that recorded
// them, held open so that no other file can take its place unseen; any change
// of the hive (a value set by hand, another copy's advance, another program's
// value) has the counter read again under the hive's lock.
struct TReservedIds {
  std::string HivePath;
  platform::FdGuard HeldHive;
  pid_t Owner = 0;         // a child process forked off reserves its own
  std::uint32_t Next = 0;  // the next identifier to hand out
  std::uint32_t Last = 0;  // the last one reserved, as the counter holds it
  std::uint64_t Left = 0;  // how many are left, from Next to Last

  bool HiveUnchanged(const std::string& path) const {
    return Owner == getpid() && path == HivePath && platform::NameLeadsTo(path, HeldHive.Get());
  }

  // Holds the hive as it is now when it records last as the counter's value.
  void HoldHive(const std::string& path, std::uint32_t last) {
    HivePath = path;
    Owner = getpid();
    const platform::RegDword stored =
        platform::RegReadDwordHeld(Hive::CurrentUser, PictaroKey, NextIdValue, HeldHive);
    if (stored.Status != RegStatus::Ok || stored.Value != last) {
      HeldHive.Reset();  // changed meanwhile: read again at the next advance
    }
  }
};

}  // namespace

// Takes count identifiers in a row and returns the first. The counter holds
// the last identifier reserved; it is read, added to and written back under
// the registry's lock, and synced, before any identifier it covers is handed
// out. A process keeps handing out the rest of its reservation in order, so
// while nobody else touches the counter its identifiers follow each other
// without a gap, exactly as one advance per job would give them.
std::uint32_t TakeJobIds(std::uint32_t count) {
  static std::mutex lock;
  static TReservedIds reserved;
  const std::lock_guard<std::mutex> guard(lock);
  const std::string hivePath = platform::RegistryHivePath(Hive::CurrentUser);
  if (reserved.Left < count || !reserved.HiveUnchanged(hivePath)) {
    std::uint32_t first = 0;
    const std::uint32_t last = platform::RegUpdateDword(
        Hive::CurrentUser, PictaroKey, NextIdValue, [&](const platform::RegDword& stored) {
          if (stored.Status != RegStatus::Ok) {
            first = FirstJobId;
          } else if (stored.Value == reserved.Last && reserved.Left > 0 &&
                     reserved.Owner == getpid()) {
            first = reserved.Next;  // still ours: the reservation goes on from there
          } else {
            first = stored.Value + 1;
          }
          return first + (count - 1) + JobIdsReservedAhead;
        });
    reserved.Next = first;
    reserved.Last = last;
    reserved.Left = std::uint64_t{count} + JobIdsReservedAhead;
    reserved.HoldHive(hivePath, last);
  }
  const std::uint32_t first = reserved.Next;
  reserved.Next += count;
  reserved.Left -= count;
  return first;
}

std::string NewJobId() { return TJobId::FromCounter(TakeJobIds(1)).Text(); }

TJobIds::TJobIds(int jobCount)
    : FFirst(TakeJobIds(2 * static_cast<std::uint32_t>(jobCount))), FCount(jobCount) {}

std::string TJobIds::JobId(int index) const {
  return TJobId::FromCounter(FFirst + static_cast<std::uint32_t>(index)).Text();
}

std::string TJobIds::LocationId(int index) const {
  return TJobId::FromCounter(FFirst + static_cast<std::uint32_t>(FCount + index)).Text();
}

TNMJob::TNMJob(std::string_view projectName) : TNMJob(projectName, TJobIds(1), 0) {}

TNMJob::TNMJob(std::string_view projectName, const TJobIds& ids, int index)
    : JobId(ids.JobId(index)),
      Title("<Pictaro: " + std::string(projectName) + ">"),
      LocalFile(JobId + ".htm"),
      UserAgent(ProductUserAgent),
      FLocationId(ids.LocationId(index)) {}

void TNMJob::Submit() const {
  const std::string nmDir = GetNMDir();
  const std::string stateFile = StateDirIn(nmDir) + JobId + ".nmc";
  const auto id = TJobId::Parse(JobId);
  if (!id) throw Exception(Format("Unable to write to %s", stateFile.c_str()));
  // The download manager must read each value whole: a job it would read cut
  // (or not at all) is not written.
  const std::string jobFile = JobsDirIn(nmDir) + id->Text() + ".nmj";
  for (const std::string* value : {&Url, &Title, &LocalFile, &LocalFolder, &Referer, &UserAgent}) {
    if (!platform::ReadsBackWhole(*value))
      throw Exception(Format("Unable to write to %s", jobFile.c_str()));
  }
  // 1. The state file, so it exists before the job file does.
  platform::ProfileText state;
  state.Set("STATE", "State", std::to_string(jsQueued));
  if (!platform::WriteFileAtomic(stateFile, state.Format()))
    throw Exception(Format("Unable to write to %s", stateFile.c_str()));
  // 2. The job file, its keys in their order, in one write.
  platform::ProfileText job;
  job.Set("LOCATIONS", FLocationId, Url);
  job.Set("SETTINGS", "LocID", FLocationId);
  job.Set("SETTINGS", "Title", Title);
  job.Set("SETTINGS", "LocalFile", LocalFile);
  job.Set("SETTINGS", "LocalFolder", LocalFolder);
  job.Set("SETTINGS", "Referer", Referer);
  job.Set("SETTINGS", "UserAgent", UserAgent);
  if (!platform::WriteFileAtomic(jobFile, job.Format()))
    throw Exception(Format("Unable to write to %s", jobFile.c_str()));
}

void MakeJobsDurable() {
  const std::string folder = GetNMDir() + "Data";
  if (!platform::SyncFileSystemOf(folder))
    throw Exception(Format("Unable to write to %s", folder.c_str()));
}

TJobState GetJobState(const std::string& jobId) {
  const std::string stateDir = GetStateDir();
  const auto id = TJobId::Parse(jobId);
  if (!id) return jsNoState;
  const std::string stateFile = stateDir + id->Text() + ".nmc";
  if (!platform::FileExists(stateFile)) return jsNoState;
  return static_cast<TJobState>(
      platform::IniFile(stateFile).ReadInteger("STATE", "State", jsNoState));
}

std::string GetJobFailureReason(const std::string& jobId) {
  const std::string stateDir = GetStateDir();
  const auto id = TJobId::Parse(jobId);
  std::string tail;
  if (!id || !platform::ReadFileTail(stateDir + id->Text() + ".nml", JobLogTailMax, tail))
    return {};
  return FailureReasonOfLogLine(LastLogLine(tail));
}

std::optional<TJobTarget> GetJobTarget(const std::string& jobId) {
  const std::string jobsDir = GetJobsDir();
  const auto id = TJobId::Parse(jobId);
  if (!id) return std::nullopt;
  const std::string jobFile = jobsDir + id->Text() + ".nmj";
  if (!platform::FileExists(jobFile)) return std::nullopt;
  // The program wrote both keys, never empty; a file without them is not its job.
  const platform::IniFile job(jobFile);
  TJobTarget target{job.ReadString("SETTINGS", "LocalFile", ""),
                    job.ReadString("SETTINGS", "LocalFolder", "")};
  if (target.LocalFile.empty() || target.LocalFolder.empty()) return std::nullopt;
  return target;
}

void DeleteJob(const std::string& jobId) {
  const std::string nmDir = GetNMDir();
  const std::string jobsDir = JobsDirIn(nmDir);
  const std::string stateDir = StateDirIn(nmDir);
  const std::string partialDir = PartialDirIn(nmDir);
  const auto id = TJobId::Parse(jobId);
  if (!id) return;
  platform::DeleteFileIfExists(jobsDir + id->Text() + ".nmj");
  platform::DeleteFileIfExists(stateDir + id->Text() + ".nmc");
  platform::DeleteFileIfExists(stateDir + id->Text() + ".nml");
  platform::DeleteFileIfExists(partialDir + id->Text() + ".nmp");
}

TNMStatus GetNMStatus() {
  if (platform::FindWindow(NMWindowClass)) return TNMStatus::nmRunning;
  try {
    GetNMExePath();
  } catch (const Exception&) {
    return TNMStatus::nmNotInstalled;
  }
  return TNMStatus::nmNotRunning;
}

void StartNM() {
  // Nothing is awaited from the started program, nor is its start examined.
  platform::StartProgram(GetNMExePath());
}

}  // namespace pictaro

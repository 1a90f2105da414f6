#include "jobs/NMJobs.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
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
constexpr int NothingToRead = 100;

bool ExistingFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Identifiers come from Project.dat too: only letters and digits make a job's
// file names, so no identifier can reach outside the download manager's folders.
bool IsJobId(std::string_view jobId) {
  if (jobId.empty()) return false;
  for (char c : jobId) {
    const bool letterOrDigit =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letterOrDigit) return false;
  }
  return true;
}

}  // namespace

std::string GetNMExePath() {
  const auto appPath = platform::RegReadString(Hive::LocalMachine, AppPathsKey, "");
  if (appPath.Status == RegStatus::Ok && ExistingFile(appPath.Value)) return appPath.Value;

  const auto installDir = platform::RegReadString(Hive::CurrentUser, NetMorvaneKey, "InstallDir1");
  const std::string folder = installDir.Status == RegStatus::Ok ? installDir.Value : "";
  const std::string path = folder + platform::PathDelim + std::string(NMExeName);
  if (ExistingFile(path)) return path;

  throw Exception(
      "This program requires Net Morvane 3.0 or higher.\n"
      "Please download it from " PICTARO_NM_WEB_ADDRESS);
}

std::string GetNMDir() {
  const std::string exePath = GetNMExePath();
  return exePath.substr(0, exePath.rfind(platform::PathDelim)) + platform::PathDelim;
}

std::string GetJobsDir() { return GetNMDir() + "Data/Jobs/"; }
std::string GetStateDir() { return GetNMDir() + "Data/State/"; }
std::string GetPartialDir() { return GetNMDir() + "Data/Partial/"; }

std::string NewJobId() {
  // Read, add one and write back under the registry's lock, so two running
  // copies never hand out the same identifier.
  const std::uint32_t id = platform::RegUpdateDword(
      Hive::CurrentUser, PictaroKey, NextIdValue, [](const platform::RegDword& stored) {
        return stored.Status == RegStatus::Ok ? stored.Value + 1 : FirstJobId;
      });
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", id);
  return digits;
}

TNMJob::TNMJob(std::string_view projectName)
    : JobId(NewJobId()),
      Title("<Pictaro: " + std::string(projectName) + ">"),
      LocalFile(JobId + ".htm"),
      UserAgent("Pictaro/1.1") {}

void TNMJob::Submit() const {
  const std::string stateFile = GetStateDir() + JobId + ".nmc";
  if (!IsJobId(JobId)) throw Exception(Format("Unable to write to %s", stateFile.c_str()));
  // The download manager must read each value whole: a job it would read cut
  // (or not at all) is not written.
  const std::string jobFile = GetJobsDir() + JobId + ".nmj";
  for (const std::string* value : {&Url, &Title, &LocalFile, &LocalFolder, &Referer, &UserAgent}) {
    if (!platform::ReadsBackWhole(*value))
      throw Exception(Format("Unable to write to %s", jobFile.c_str()));
  }
  // 1. The state file, so it exists before the job file does.
  platform::IniFile(stateFile).WriteInteger("STATE", "State", 2);
  // 2. The location identifier.
  const std::string locationId = NewJobId();
  // 3. The job file, one key at a time.
  const platform::IniFile job(jobFile);
  job.WriteString("LOCATIONS", locationId, Url);
  job.WriteString("SETTINGS", "LocID", locationId);
  job.WriteString("SETTINGS", "Title", Title);
  job.WriteString("SETTINGS", "LocalFile", LocalFile);
  job.WriteString("SETTINGS", "LocalFolder", LocalFolder);
  job.WriteString("SETTINGS", "Referer", Referer);
  job.WriteString("SETTINGS", "UserAgent", UserAgent);
}

int GetJobState(const std::string& jobId) {
  const std::string stateFile = GetStateDir() + jobId + ".nmc";
  if (!IsJobId(jobId) || !platform::FileExists(stateFile)) return NothingToRead;
  return platform::IniFile(stateFile).ReadInteger("STATE", "State", NothingToRead);
}

void DeleteJob(const std::string& jobId) {
  const std::string jobsDir = GetJobsDir();
  const std::string stateDir = GetStateDir();
  const std::string partialDir = GetPartialDir();
  if (!IsJobId(jobId)) return;
  platform::DeleteFileIfExists(jobsDir + jobId + ".nmj");
  platform::DeleteFileIfExists(stateDir + jobId + ".nmc");
  platform::DeleteFileIfExists(stateDir + jobId + ".nml");
  platform::DeleteFileIfExists(partialDir + jobId + ".nmp");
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

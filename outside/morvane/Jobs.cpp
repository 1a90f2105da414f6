#include "outside/morvane/Jobs.h"

#include <filesystem>
#include <system_error>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"

namespace morvane {

namespace platform = pictaro::platform;

namespace {

// A read default no value of a job file can hold (control bytes never survive a
// line of a profile file), so a missing key is told apart from an empty value.
constexpr const char* kMissing = "\x01\x02";

}  // namespace

const char* StateName(int state) {
  switch (state) {
    case kStateQueued: return "queued";
    case kStateFetching: return "fetching";
    case kStateCancelled: return "cancelled";
    case kStateFailed: return "failed";
    case kStateDone: return "done";
    case kStateNone: return "none";
    default: return "unknown";
  }
}

Folders::Folders(const std::string& dataDir)
    : Jobs(platform::JoinPath(dataDir, "Data/Jobs/")),
      State(platform::JoinPath(dataDir, "Data/State/")),
      Partial(platform::JoinPath(dataDir, "Data/Partial/")) {}

void Folders::Create() const {
  for (const std::string* folder : {&Jobs, &State, &Partial}) {
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (!platform::DirectoryExists(platform::ExcludeTrailingDelimiter(*folder)))
      throw pictaro::Exception(pictaro::Format("Cannot create directory %s", folder->c_str()));
  }
}

bool IsJobId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

std::string JobIdOfFileName(const std::string& name, const char* ext) {
  const std::string suffix = ext;
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return {};
  std::string id = name.substr(0, name.size() - suffix.size());
  return IsJobId(id) ? id : std::string();
}

std::optional<Job> ReadCompleteJob(const Folders& folders, const std::string& id) {
  const platform::IniFile ini(folders.JobFile(id));
  const auto read = [&](const char* section, const std::string& key) {
    return ini.ReadString(section, key, kMissing);
  };
  Job job;
  job.Id = id;
  // The location key is named by LocID, so LocID is read first.
  const std::string locId = read("SETTINGS", "LocID");
  if (locId == kMissing || locId.empty()) return std::nullopt;
  const std::pair<std::string*, std::string> keys[] = {
      {&job.Url, read("LOCATIONS", locId)},        {&job.Title, read("SETTINGS", "Title")},
      {&job.LocalFile, read("SETTINGS", "LocalFile")},
      {&job.LocalFolder, read("SETTINGS", "LocalFolder")},
      {&job.Referer, read("SETTINGS", "Referer")}, {&job.UserAgent, read("SETTINGS", "UserAgent")},
  };
  for (const auto& [field, value] : keys) {
    if (value == kMissing) return std::nullopt;
    *field = value;
  }
  return job;
}

int ReadState(const Folders& folders, const std::string& id) {
  const std::string path = folders.StateFile(id);
  if (!platform::FileExists(path)) return kStateNone;
  return platform::IniFile(path).ReadInteger("STATE", "State", kStateNone);
}

void WriteState(const Folders& folders, const std::string& id, int state) {
  platform::IniFile(folders.StateFile(id)).WriteInteger("STATE", "State", state);
}

}  // namespace morvane

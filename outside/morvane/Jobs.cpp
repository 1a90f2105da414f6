#include "outside/morvane/Jobs.h"

#include <dirent.h>

#include <filesystem>
#include <system_error>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"

namespace morvane {

namespace platform = pictaro::platform;

namespace {

// Job and state files hold a few short lines; anything much larger is not one.
constexpr std::uint64_t kJobFileMax = 1 << 20;
constexpr std::uint64_t kStateFileMax = 1 << 20;

}  // namespace

const char* StateName(int state) {
  switch (state) {
    case kStateQueued:
      return "queued";
    case kStateFetching:
      return "fetching";
    case kStateCancelled:
      return "cancelled";
    case kStateFailed:
      return "failed";
    case kStateDone:
      return "done";
    case kStateNone:
      return "none";
    default:
      return "unknown";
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
  // One read of the whole file, then the same lookups the profile-string
  // routines make, so a job file is read once rather than once per key.
  std::string bytes;
  if (!platform::ReadWholeFile(folders.JobFile(id), bytes, kJobFileMax)) return std::nullopt;
  const platform::ProfileText text = platform::ProfileText::Parse(bytes);
  const auto read = [&](const char* section, const std::string& key) -> std::optional<std::string> {
    auto value = text.Find(section, key);
    if (value && value->size() > platform::ProfileValueMax)
      value->resize(platform::ProfileValueMax);
    return value;
  };
  Job job;
  job.Id = id;
  // The location key is named by LocID, so LocID is read first.
  const auto locId = read("SETTINGS", "LocID");
  if (!locId || locId->empty()) return std::nullopt;
  const std::pair<std::string*, std::optional<std::string>> keys[] = {
      {&job.Url, read("LOCATIONS", *locId)},
      {&job.Title, read("SETTINGS", "Title")},
      {&job.LocalFile, read("SETTINGS", "LocalFile")},
      {&job.LocalFolder, read("SETTINGS", "LocalFolder")},
      {&job.Referer, read("SETTINGS", "Referer")},
      {&job.UserAgent, read("SETTINGS", "UserAgent")},
  };
  for (const auto& [field, value] : keys) {
    if (!value) return std::nullopt;
    *field = *value;
  }
  return job;
}

std::vector<std::string> ListJobIds(const Folders& folders) {
  std::vector<std::string> ids;
  // Plain readdir: the folder may hold thousands of jobs and is rescanned often,
  // so no file is examined beyond its name and type.
  DIR* dir = opendir(folders.Jobs.c_str());
  if (!dir) return ids;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    std::string id = JobIdOfFileName(entry->d_name, ".nmj");
    if (!id.empty()) ids.push_back(std::move(id));
  }
  closedir(dir);
  return ids;
}

StateFile::StateFile(const Folders& folders, const std::string& id) : path_(folders.StateFile(id)) {
  std::string bytes;
  if (!platform::ReadWholeFile(path_, bytes, kStateFileMax)) return;
  text_ = platform::ProfileText::Parse(bytes);
  state_ =
      platform::ParseProfileInteger(text_.Find("STATE", "State").value_or("")).value_or(kStateNone);
}

void StateFile::Write(int state) {
  text_.Set("STATE", "State", std::to_string(state));
  if (!platform::WriteFileAtomic(path_, text_.Format()))
    throw pictaro::Exception(pictaro::Format("Unable to write to %s", path_.c_str()));
  state_ = state;
}

}  // namespace morvane

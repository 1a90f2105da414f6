#include "outside/morvane/Jobs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/DirHandle.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"

namespace morvane {

namespace platform = pictaro::platform;

namespace {

// Job files hold a few short lines; anything much larger is not one.
constexpr std::uint64_t JobFileMax = 1 << 20;

}  // namespace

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

DataFolderLock::DataFolderLock(const std::string& dataDir) {
  const std::string path = platform::JoinPath(dataDir, "Data/morvane.lock");
  FFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FFd >= 0 && flock(FFd, LOCK_EX | LOCK_NB) != 0) {
    close(FFd);
    FFd = -1;
  }
}

DataFolderLock::~DataFolderLock() {
  if (FFd >= 0) close(FFd);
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

namespace {

std::string_view TrimSpacesAndTabs(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Why the text cannot be a job file's, or empty: every line is blank, a comment,
// a section header or "key=value".
std::string NotSettings(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return "The job file holds binary data";
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view line = TrimSpacesAndTabs(bytes.substr(0, end));
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    const std::string_view text = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
    if (text.empty() || text.starts_with(';') || text.starts_with('[') ||
        text.find('=') != std::string_view::npos)
      continue;
    return "The job file holds lines that are not settings";
  }
  return {};
}

}  // namespace

JobFile ReadJobFile(const Folders& folders, const std::string& id) {
  // One read of the whole file, then the same lookups the profile-string
  // routines make, so a job file is read once rather than once per key.
  std::string bytes;
  if (platform::ReadWholeFile(folders.JobFile(id), bytes, JobFileMax))
    return ParseJobFile(bytes, id);
  JobFile file;
  if (errno == EFBIG || errno == EACCES || errno == EIO) {
    file.Status = JobFile::Kind::Unreadable;
    file.Error = errno == EFBIG
                     ? std::string("The job file is larger than 1 MiB")
                     : std::string("The job file cannot be read: ") + std::strerror(errno);
  }
  return file;  // otherwise gone, or not yet there
}

JobFile ParseJobFile(std::string_view bytes, const std::string& id) {
  JobFile file;
  const auto unreadable = [&](std::string error) {
    file.Status = JobFile::Kind::Unreadable;
    file.Error = std::move(error);
    return file;
  };
  if (std::string error = NotSettings(bytes); !error.empty()) return unreadable(std::move(error));
  const platform::ProfileText text = platform::ProfileText::Parse(bytes);
  // The location key is named by LocID, so LocID is read first.
  const auto locId = text.Find("SETTINGS", "LocID");
  if (!locId || locId->empty()) return file;
  Job& job = file.Task;
  job.Id = id;
  const struct {
    std::string* Field;
    const char* Section;
    std::string Key;
  } keys[] = {
      {&job.Url, "LOCATIONS", *locId},           {&job.Title, "SETTINGS", "Title"},
      {&job.LocalFile, "SETTINGS", "LocalFile"}, {&job.LocalFolder, "SETTINGS", "LocalFolder"},
      {&job.Referer, "SETTINGS", "Referer"},     {&job.UserAgent, "SETTINGS", "UserAgent"},
  };
  for (const auto& key : keys) {
    auto value = text.Find(key.Section, key.Key);
    if (!value) return file;
    *key.Field = std::move(*value);
  }
  // A value longer than a profile read returns would be taken cut; one with a
  // carriage return inside was written by no profile writer.
  for (const auto& key : keys) {
    if (key.Field->size() > platform::ProfileValueMax) {
      return unreadable(pictaro::Format("Key %s of section %s is longer than %zu bytes",
                                        key.Key.c_str(), key.Section, platform::ProfileValueMax));
    }
    if (!platform::ReadsBackWhole(*key.Field)) {
      return unreadable(
          pictaro::Format("Key %s of section %s holds a line break", key.Key.c_str(), key.Section));
    }
  }
  file.Status = JobFile::Kind::Complete;
  return file;
}

std::vector<std::string> ListJobIds(const Folders& folders) {
  std::vector<std::string> ids;
  // Plain readdir: the folder may hold thousands of jobs and is rescanned often,
  // so no file is examined beyond its name and type.
  const platform::DirHandle dir = platform::OpenDir(folders.Jobs);
  if (!dir) return ids;
  while (const dirent* entry = readdir(dir.get())) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    std::string id = JobIdOfFileName(entry->d_name, ".nmj");
    if (!id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

JobState ReadState(const Folders& folders, const std::string& id) {
  return StateFile(folders.StateFile(id)).Read();
}

StateChange ChangeState(const Folders& folders, const std::string& id, int state,
                        std::initializer_list<int> allowed, const std::string* ifRange) {
  return StateFile(folders.StateFile(id)).Change(state, allowed, ifRange);
}

}  // namespace morvane

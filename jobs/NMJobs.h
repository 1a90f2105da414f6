// The whole of the program's contact with the download manager: finding its
// installation through the registry, handing it work as a job file and a state
// file per download in its data folders, reading a job's state back, deleting a
// job's files and offering to start it. Nothing is cached: every call that needs
// a folder looks the installation up again.
#pragma once

#include <string>
#include <string_view>

namespace pictaro {

// The download manager's executable file name on this platform.
inline constexpr std::string_view NMExeName = "morvane";
// The class of the download manager's main window.
inline constexpr std::string_view NMWindowClass = "TBasket";

// Full path of the download manager's executable; fails when it is not installed.
std::string GetNMExePath();
// Its folder, ending with the separator, and its data folders.
std::string GetNMDir();
std::string GetJobsDir();
std::string GetStateDir();
std::string GetPartialDir();

// The next job identifier: 8 upper-case hexadecimal digits, unique across
// running copies of the program.
std::string NewJobId();

// One download. Callers set Url, LocalFolder and, for a picture, LocalFile, then
// Submit.
class TNMJob {
 public:
  // Takes a new JobId and fills Title, LocalFile and UserAgent.
  explicit TNMJob(std::string_view projectName);

  // Writes the state file, then the job file. Fails with "Unable to write to
  // %s" naming the job file, before writing anything, when a value would not
  // read back whole (longer than 1023 bytes, a line break or a NUL byte in it).
  void Submit() const;

  std::string JobId;
  std::string Url;
  std::string Title;
  std::string LocalFile;
  std::string LocalFolder;
  std::string Referer;
  std::string UserAgent;
};

// The job's "State" value; 100 when there is nothing usable to read.
int GetJobState(const std::string& jobId);
// Whether a job in this state is over: done (8), failed (7), cancelled (6), or
// gone (100). Nothing changes it afterwards.
constexpr bool IsFinishedJobState(int state) {
  return state == 6 || state == 7 || state == 8 || state == 100;
}
// Deletes the job's four files; missing ones are skipped silently.
void DeleteJob(const std::string& jobId);
// What start-up and the new-project commands find of the download manager before
// offering to start it: the shell asks the user, this library never does.
enum class TNMStatus { nmRunning, nmNotRunning, nmNotInstalled };
TNMStatus GetNMStatus();
// Starts the download manager (no answer awaited); fails as GetNMExePath does
// when it is not installed.
void StartNM();

}  // namespace pictaro

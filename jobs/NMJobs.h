// The whole of the program's contact with the download manager: finding its
// installation through the registry, handing it work as a job file and a state
// file per download in its data folders, reading a job's state back, deleting a
// job's files and offering to start it. Nothing is cached: every call that needs
// a folder looks the installation up again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/JobState.h"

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

// How many identifiers an advance of the counter reserves for the process
// beyond those it needs at once. The counter holds the last identifier
// reserved; the process hands the others out in order, without writing the
// counter again, until the registry changes.
inline constexpr std::uint32_t JobIdsReservedAhead = 1024;

// The next job identifier: 8 upper-case hexadecimal digits, unique across
// running copies of the program, and after a power cut.
std::string NewJobId();

// The identifiers of a batch of jobs, taken in a row: each job takes two, its
// own and its location's. Job i of n gets the i-th of the first n identifiers
// and the location the i-th of the next n, as if each job had taken its own
// and then each submission its location's: on a fresh machine the first job
// is 10000001 with location 10000002.
class TJobIds {
 public:
  // Fails as NewJobId does when the counter cannot be written.
  explicit TJobIds(int jobCount);
  std::string JobId(int index) const;
  std::string LocationId(int index) const;

 private:
  std::uint32_t FFirst;
  int FCount;
};

// One download. Callers set Url, LocalFolder and, for a picture, LocalFile, then
// Submit.
class TNMJob {
 public:
  // Takes a new JobId (and its location's) and fills Title, LocalFile and
  // UserAgent.
  explicit TNMJob(std::string_view projectName);
  // The same, with the identifiers of job index of a batch.
  TNMJob(std::string_view projectName, const TJobIds& ids, int index);

  // Writes the state file, then the job file, each whole in one atomic write
  // (a reader sees either no file or all of it) but not yet durable: the
  // queue's MakeDurable does that for a batch. Fails with "Unable to write to
  // %s" naming the job file, before writing anything, when a value would not
  // read back whole (longer than 1023 bytes, a line break or a NUL byte in it),
  // and naming the file that could not be written otherwise.
  void Submit() const;

  std::string JobId;
  std::string Url;
  std::string Title;
  std::string LocalFile;
  std::string LocalFolder;
  std::string Referer;
  std::string UserAgent;

 private:
  std::string FLocationId;
};

// Brings every job submitted so far to disk, so that a record naming them
// (Project.dat) never outlives their files: one sync of the download
// manager's file system. Fails with "Unable to write to %s" naming its data
// folder.
void MakeJobsDurable();

// The job's "State" value; jsNoState when there is nothing usable to read.
TJobState GetJobState(const std::string& jobId);
// Why the job failed, as the last line of the download manager's log of it
// (Data/State/JobId.nml) says; empty when there is no log or it names no
// reason.
std::string GetJobFailureReason(const std::string& jobId);
// Where a submitted job delivers its file, as its job file says; none when
// the job file is gone or lacks either key.
struct TJobTarget {
  std::string LocalFile;
  std::string LocalFolder;
};
std::optional<TJobTarget> GetJobTarget(const std::string& jobId);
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

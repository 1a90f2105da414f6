// morvane: the download manager. See README.md in this folder.
#include <curl/curl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "outside/morvane/Downloader.h"
#include "outside/morvane/Jobs.h"
#include "outside/morvane/Registration.h"
#include "outside/morvane/Settings.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/WindowClass.h"

namespace morvane {
namespace {

namespace platform = pictaro::platform;

// ShowStatus looks this class up and RunDownloader holds it, so both must use the same name or a
// running downloader would be reported as not running.
constexpr const char* MainWindowClass = "TBasket";

// Takes neither the window class nor the folder lock, so it can be called while a downloader
// works. A job whose file is unreadable or incomplete still gets its line, with the reason in
// place of the address.
int ShowStatus(const Settings& settings) {
  const Folders folders(settings.DataDir);
  std::cout << "Net Morvane in " << settings.DataDir << " is "
            << (platform::FindWindow(MainWindowClass) ? "running" : "not running") << "\n";
  std::vector<std::string> ids = ListJobIds(folders);
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    const int state = ReadState(folders, id).State;
    const JobFile file = ReadJobFile(folders, id);
    const std::string what = file.Status == JobFile::Kind::Complete     ? file.Task.Url
                             : file.Status == JobFile::Kind::Unreadable ? "(" + file.Error + ")"
                                                                        : "(job file incomplete)";
    std::cout << id << "  " << state << " " << StateName(state) << "  " << what << "\n";
  }
  return 0;
}

int CancelJob(const Settings& settings) {
  const Folders folders(settings.DataDir);
  const std::string& id = settings.CancelJobId;
  // Checked before the id reaches ChangeState; a malformed id gets the same message and exit
  // status as a job that is gone.
  if (!IsJobId(id)) {
    std::cerr << "No job " << id << "\n";
    return 1;
  }
  // The braces list the states a job may be cancelled from; a job in another state is refused and
  // keeps its state.
  switch (ChangeState(folders, id, StateCancelled, {StateQueued, StateFetching})) {
    case StateChange::Made:
      return 0;
    case StateChange::Gone:
      std::cerr << "No job " << id << "\n";
      return 1;
    case StateChange::Refused:
      std::cerr << "No job " << id << " waiting or being fetched\n";
      return 1;
  }
  return 1;
}

// Blocks the stop signals so that they arrive through a descriptor the main
// loop waits on; done before libcurl may start threads of its own.
int StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the other side has closed then fails with an error instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);
  // Non-blocking, so a read with no signal pending returns at once instead of holding up the loop.
  return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Both holders are locals that last until the function ends, so the claims on the window class and
// the data folder cover the whole run and are given up on an exception too.
int RunDownloader(const Settings& settings) {
  platform::WindowClassHolder window(MainWindowClass);
  if (!window.Held()) {
    std::cerr << "Net Morvane is already running\n";
    return 1;
  }
  Folders(settings.DataDir).Create();
  const DataFolderLock dataFolder(settings.DataDir);
  if (!dataFolder.Held()) {
    std::cerr << "Net Morvane is already running on " << settings.DataDir << "\n";
    return 1;
  }
  // Registering may wait for another program's registry lock; until the stop
  // signals are taken over, they end the program at once.
  Register(settings.DataDir);
  const int signalFd = StopSignals();
  if (signalFd < 0) throw pictaro::Exception("Cannot receive stop signals");
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    throw pictaro::Exception("Cannot start libcurl");
  {
    // The inner block destroys the downloader before libcurl is shut down and the signal
    // descriptor is closed, since it uses both.
    Downloader downloader(settings, std::cout);
    downloader.Run(signalFd);
  }
  curl_global_cleanup();
  close(signalFd);
  return 0;
}

int Main(const std::vector<std::string>& args) {
  const Settings settings = LoadSettings(args);
  switch (settings.Action) {
    case Command::Help:
      std::cout << Usage;
      return 0;
    case Command::Register:
      Folders(settings.DataDir).Create();
      Register(settings.DataDir);
      return 0;
    case Command::Status:
      return ShowStatus(settings);
    case Command::Cancel:
      return CancelJob(settings);
    case Command::Run:
      return RunDownloader(settings);
  }
  return 0;
}

}  // namespace
}  // namespace morvane

// Exit status 2 means an exception ended the program; 1 means that a command was refused, such as
// cancelling an unknown job or starting a second downloader.
int main(int argc, char** argv) {
  try {
    return morvane::Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "morvane: " << error.what() << "\n";
    return 2;
  }
}

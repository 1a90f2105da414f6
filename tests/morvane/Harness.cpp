/*
 * Runs the program under test as a separate process and gives it a local HTTP server to download
 * from. A test writes a job's state and job files, starts the process and then follows it through
 * the files it changes, polling until a state or a log line appears. The server's handlers run on
 * its own threads, so what they record and the settings of the changing page are guarded by
 * FMutex. FStopping ends the handlers that would otherwise keep waiting or sending, which lets the
 * server's thread be joined.
 */
#include "tests/morvane/Harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "tests/Wait.h"

// Passed on to the started program, which thereby gets the XDG variables set in the Morvane
// constructor.
extern char** environ;

namespace morvane::test {

namespace platform = pictaro::platform;
using namespace std::chrono_literals;

// The division shifts the pattern, so that it does not repeat every 256 bytes: byte 0 is seed, but
// byte 256 is seed + 1. Data written at a wrong offset therefore shows up in a comparison.
std::string Bytes(size_t n, char seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

namespace {

// The target is captured by value because the handler outlives this call.
void Redirect(httplib::Server& server, const std::string& from, const std::string& to) {
  server.Get(from, [to](const httplib::Request&, httplib::Response& res) { res.set_redirect(to); });
}

}  // namespace

Site::Site() {
  // Handlers hold copies of this function and call it from server threads. A request without a
  // Range header adds an empty string, so FRanges has one entry for each recorded request. The
  // headers of several requests for one path are merged, with later values replacing earlier ones.
  auto record = [this](const httplib::Request& req) {
    std::lock_guard lock(FMutex);
    auto& seen = FHeaders[req.path];
    for (const auto& [key, value] : req.headers) seen[key] = value;
    FRanges[req.path].push_back(req.get_header_value("Range"));
  };
  FServer.Get("/page.htm", [record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    res.set_content("<html><a href=\"pic.jpg\">x</a></html>", "text/html");
  });
  // The two files called x.jpg have equal sizes but different seeds, so a test can tell which one
  // it got.
  for (const auto& [path, size, seed] :
       {std::tuple{"/pic.jpg", size_t{100000}, 'p'}, std::tuple{"/a/x.jpg", size_t{50000}, 'a'},
        std::tuple{"/b/x.jpg", size_t{50000}, 'b'}, std::tuple{"/big", BigSize, 'g'}}) {
    FServer.Get(path, [record, body = Bytes(size, seed)](const httplib::Request& req,
                                                         httplib::Response& res) {
      record(req);
      res.set_content(body, "image/jpeg");
    });
  }
  // Always the whole body, whatever range is asked for.
  FServer.Get("/norange", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("image/jpeg", [](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) sink.write(Bytes(100000, 'p').data(), 100000);
      sink.done();
      return true;
    });
  });
  // Each request waits until FHoldUntil requests are being served together (or
  // a second has passed), so transfers that may overlap do.
  FServer.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
    const int now = ++FAtOnce;
    // Raises the recorded maximum to now. When the exchange fails, most is reloaded, and the loop
    // ends once another thread has stored a number at least as high.
    for (int most = FMostAtOnce; now > most && !FMostAtOnce.compare_exchange_weak(most, now);) {
    }
    const auto giveUp = std::chrono::steady_clock::now() + 1s;
    // Waits on the highest number seen, which does not fall again, so requests that come after the
    // target was reached pass without this wait.
    while (FMostAtOnce < FHoldUntil && std::chrono::steady_clock::now() < giveUp && !FStopping)
      std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);  // room for one too many to arrive
    --FAtOnce;
    res.set_content("held", "text/plain");
  });
  FServer.Get("/any/.*", [this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(FMutex);
      FPaths.push_back(req.path);
    }
    res.set_content("any", "text/plain");
  });
  FServer.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(HugeSize, "image/jpeg",
                             [](size_t, size_t length, httplib::DataSink& sink) {
                               // One block serves every call, so the huge body is not held in
                               // memory. The library calls again until the announced length has
                               // been sent.
                               static const std::string chunk = Bytes(65536, 'h');
                               return sink.write(chunk.data(), std::min(length, chunk.size()));
                             });
  });
  // 50 bytes every 100 ms, for as long as the client listens.
  FServer.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("image/jpeg", [this](size_t, httplib::DataSink& sink) {
      // Returning false drops the connection; a client that keeps listening would otherwise hold
      // up the server's shutdown.
      if (FStopping) return false;
      std::this_thread::sleep_for(100ms);
      return sink.write(std::string(50, 'd').data(), 50);
    });
  });
  FServer.Get("/changing", [this, record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    int version;
    std::string kind;
    {
      // Both settings are copied once, so an answer stays with one version even if SetChanging is
      // called while it is being sent.
      std::lock_guard lock(FMutex);
      version = FChangingVersion;
      kind = FChangingValidator;
    }
    const std::string etag = "\"v" + std::to_string(version) + "\"";
    const std::string date =
        version == 1 ? "Mon, 14 Dec 2026 10:00:00 GMT" : "Tue, 15 Dec 2026 10:00:00 GMT";
    // Without a validator this stays empty, so a request with an If-Range value gets the whole
    // body.
    const std::string current = kind == "etag" ? etag : kind == "date" ? date : "";
    if (kind == "etag") res.set_header("ETag", etag);
    if (kind == "date") res.set_header("Last-Modified", date);
    // A range is served only when If-Range still names this version.
    size_t from = 0;
    const std::string range = req.get_header_value("Range");
    const std::string ifRange = req.get_header_value("If-Range");
    if (range.starts_with("bytes=") && (ifRange.empty() || ifRange == current)) {
      // stoul stops at the dash: "bytes=32768-" gives 32768. If the condition fails, from stays 0
      // and the answer is the full body with status 200.
      from = std::stoul(range.substr(6));
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                          std::to_string(SlowSize - 1) + "/" +
                                          std::to_string(SlowSize));
    }
    // Chunked, so the library applies no range of its own.
    res.set_chunked_content_provider("image/jpeg", [this, from, body = ChangingBody(version)](
                                                       size_t offset, httplib::DataSink& sink) {
      if (FStopping) return false;
      // offset counts the bytes of this answer, so the start of the range is added to find the
      // place in the body.
      const size_t at = from + offset;
      if (at >= body.size()) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(30ms);
      return sink.write(body.data() + at, std::min<size_t>(body.size() - at, 16384));
    });
  });
  FServer.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  Redirect(FServer, "/r1", "/r2");
  Redirect(FServer, "/r2", "/r3");
  Redirect(FServer, "/r3", "/pic.jpg");
  // This address leads back to itself, so the client has to set the limit. The two after it lead
  // to schemes other than http.
  Redirect(FServer, "/loop", "/loop");
  Redirect(FServer, "/tofile", "file:///etc/passwd");
  Redirect(FServer, "/toftp", "ftp://127.0.0.1:21/x.jpg");
  FServer.Get("/stall", [this, record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    // No length is announced here. The client gets ten bytes and then silence, for 10 seconds or
    // until the server is stopped.
    res.set_content_provider("image/jpeg", [this](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("0123456789", 10);
      const auto giveUp = std::chrono::steady_clock::now() + 10s;
      while (!FStopping && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
      return false;
    });
  });
  FServer.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "image/jpeg", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write(std::string(500, 'c').data(), 500);
      return false;  // the connection closes halfway
    });
  });
  FServer.Get("/slow", [this, record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    res.set_header("ETag", "\"slow\"");
    // The length is given, so the library handles ranges itself and offset is a position in the
    // whole body, unlike in the changing page.
    res.set_content_provider(
        SlowSize, "image/jpeg",
        [this, body = Bytes(SlowSize, 's')](size_t offset, size_t length, httplib::DataSink& sink) {
          if (FStopping) return false;
          std::this_thread::sleep_for(30ms);
          return sink.write(body.data() + offset, std::min<size_t>(length, 16384));
        });
  });
  // Bound before the thread starts, so FPort is known and Url works as soon as the constructor
  // returns.
  FPort = FServer.bind_to_any_port("127.0.0.1");
  // The socket listens from here on; requests wait in its backlog until the loop runs.
  FThread = std::thread([this] { FServer.listen_after_bind(); });
}

Site::~Site() {
  // Set before stop and join, so that handlers in a waiting loop give up and the thread can end.
  FStopping = true;
  FServer.stop();
  FThread.join();
}

std::string Site::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

// Returns a copy made under the lock. A path that was not recorded gives an empty map.
std::map<std::string, std::string> Site::HeadersOf(const std::string& path) {
  std::lock_guard lock(FMutex);
  return FHeaders[path];
}

void Site::SetChanging(int version, const std::string& validator) {
  std::lock_guard lock(FMutex);
  FChangingVersion = version;
  FChangingValidator = validator;
}

// Both versions have the same length, so a file pieced together from the two can be found by its
// bytes but not by its size.
std::string Site::ChangingBody(int version) { return Bytes(SlowSize, version == 1 ? 'o' : 'n'); }

std::vector<std::string> Site::Paths() {
  std::lock_guard lock(FMutex);
  return FPaths;
}

std::vector<std::string> Site::RangesOf(const std::string& path) {
  std::lock_guard lock(FMutex);
  return FRanges[path];
}

Morvane::Morvane() {
  for (const char* sub : {"config", "run"}) mkdir((FTemp / sub).c_str(), 0700);
  // Set in this process because the programs started below inherit its environment; they have to
  // be in place before the first run.
  setenv("XDG_CONFIG_HOME", (FTemp / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (FTemp / "run").c_str(), 1);
  unsetenv("MORVANE_HOME");
  // Creates the data folders, as an installation does, before any job is written.
  RunToEnd({"--register"});
}

Morvane::~Morvane() {
  // SIGKILL also ends a process that Pause has stopped. Waiting for it afterwards leaves no zombie
  // behind.
  if (FPid > 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
}

std::string Morvane::JobFile(const std::string& id) const {
  return Dir() + "/Data/Jobs/" + id + ".nmj";
}
std::string Morvane::StateFile(const std::string& id) const {
  return Dir() + "/Data/State/" + id + ".nmc";
}
std::string Morvane::LogFile(const std::string& id) const {
  return Dir() + "/Data/State/" + id + ".nml";
}
std::string Morvane::PartialFile(const std::string& id) const {
  return Dir() + "/Data/Partial/" + id + ".nmp";
}

std::string Morvane::Folder(const std::string& name) const {
  std::filesystem::create_directories(FTemp / name);
  return FTemp / name + "/";
}

namespace {

pid_t Spawn(const std::vector<std::string>& args, const std::string& outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file is opened for appending, so the output of several starts collects in it.
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  // Has to follow the opening above, so that errors go to the same file as standard output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the call.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::vector<std::string> CommandLine(const std::string& dir,
                                     const std::vector<std::string>& options) {
  std::vector<std::string> args = {MORVANE_EXE, "--dir", dir};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

}  // namespace

void Morvane::Start(const std::vector<std::string>& options) {
  if (FPid > 0) {  // still running after a failed wait
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  // Later calls work on this process through FPid, so one object follows one started process at a
  // time.
  FPid = Spawn(CommandLine(Dir(), options), FTemp / "output.txt");
  if (FPid <= 0) ADD_FAILURE() << "cannot start " << MORVANE_EXE << ": " << std::strerror(errno);
}

int Morvane::RunToEnd(const std::vector<std::string>& options, std::string* output) {
  const std::string file = FTemp / "run-output.txt";
  // Spawn appends, so the output of an earlier run has to go first.
  std::filesystem::remove(file);
  // Kept out of FPid, so a short command can run while the started process goes on.
  const pid_t pid = Spawn(CommandLine(Dir(), options), file);
  if (pid <= 0) {
    ADD_FAILURE() << "cannot start " << MORVANE_EXE << ": " << std::strerror(errno);
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = platform::ReadWholeFile(file, *output) ? *output : std::string();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Never kill(-1, ...), which would signal every process of the user.
void Morvane::Signal(int signal) {
  if (FPid > 0) kill(FPid, signal);
}

void Morvane::Pause() {
  if (FPid <= 0) return;
  // kill returns before the process has stopped, so its state is polled until it shows 'T'.
  // Without this a test could act while the process is still working.
  kill(FPid, SIGSTOP);
  const std::string statFile = "/proc/" + std::to_string(FPid) + "/stat";
  WaitFor([&] {
    std::string stat;
    if (!platform::ReadWholeFile(statFile, stat)) return true;  // gone
    // The line looks like "123 (name) S ...". The name may itself contain ')', so the last one is
    // searched for, and the state letter stands two characters after it.
    const size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'T';
  });
}

void Morvane::Resume() { Signal(SIGCONT); }

int Morvane::Wait(std::chrono::seconds deadline) {
  if (FPid <= 0) return -1;
  int status = 0;
  // Does not block, so the deadline can apply. If it passes, FPid is kept and the destructor can
  // still end the process.
  const bool ended = WaitFor([&] { return waitpid(FPid, &status, WNOHANG) == FPid; }, deadline);
  if (!ended) return -1;
  // The system may give the number to another process, so it must not be signalled again.
  FPid = -1;
  // A process ended by a signal gives 128 plus its number, as in a shell: 137 for SIGKILL.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Morvane::Output() const {
  std::string text;
  return platform::ReadWholeFile(FTemp / "output.txt", text) ? text : std::string();
}

// Seven is the number of keys in WriteKeys, so this writes the complete job.
std::string Morvane::Submit(const JobSpec& job) { return SubmitPartly(job, 7); }

// Leaves a job file that stops after the given number of keys. The location's identifier is
// remembered in FLocIds, so that WriteKeys can add the rest later under the same one.
std::string Morvane::SubmitPartly(const JobSpec& job, int keys) {
  char id[16];
  std::snprintf(id, sizeof id, "%08X", FNextId++);
  char loc[16];
  std::snprintf(loc, sizeof loc, "%08X", FNextId++);
  FLocIds[id] = loc;
  platform::IniFile(StateFile(id)).WriteInteger("STATE", "State", 2);
  WriteKeys(id, job, 1, keys);
  return id;
}

// The numbers count from 1 and include both ends, and they have to stay within 1 to 7. After
// SubmitPartly(job, 3), a call with 4 and 7 completes the file.
void Morvane::WriteKeys(const std::string& id, const JobSpec& job, int from, int to) {
  const platform::IniFile ini(JobFile(id));
  const std::string& loc = FLocIds[id];
  const std::pair<std::string, std::string> keys[] = {
      {loc, job.Url},
      {"LocID", loc},
      {"Title", "<Pictaro: test>"},
      {"LocalFile", job.LocalFile},
      {"LocalFolder", job.LocalFolder},
      {"Referer", job.Referer},
      {"UserAgent", job.UserAgent},
  };
  for (int key = from; key <= to; ++key) {
    const auto& [name, value] = keys[key - 1];
    ini.WriteString(key == 1 ? "LOCATIONS" : "SETTINGS", name, value);
  }
}

int Morvane::State(const std::string& id) const {
  if (!platform::FileExists(StateFile(id))) return 100;
  return platform::IniFile(StateFile(id)).ReadInteger("STATE", "State", 100);
}

std::string Morvane::Log(const std::string& id) const {
  std::string text;
  // A log without a final line break may be only partly written, so reading is repeated for up to
  // 10 seconds. After that, whatever was read last is returned.
  WaitFor([&] { return platform::ReadWholeFile(LogFile(id), text) && text.ends_with('\n'); },
          std::chrono::seconds(10));
  return text;
}

// States 6, 7 and 8 end the wait. After the deadline the current state is returned as it is, so
// the caller has to compare it.
int Morvane::WaitFinished(const std::string& id, std::chrono::seconds deadline) {
  WaitFor(
      [&] {
        const int state = State(id);
        return state == 6 || state == 7 || state == 8;
      },
      deadline);
  return State(id);
}

bool Morvane::WaitFor(const std::function<bool()>& check, std::chrono::seconds deadline) {
  return pictaro::test::WaitUntil(check, deadline);
}

OtherFileSystemFolder::OtherFileSystemFolder(const std::string& near) {
  struct stat here {};
  struct stat shm {};
  // Different device numbers mean different file systems. If they are equal or cannot be read,
  // FPath stays empty and the caller can skip its test.
  if (stat(near.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    return;
  std::string pattern = "/dev/shm/pictaro-test-XXXXXX";
  // mkdtemp replaces the six X characters in place, so the string has to be writable.
  if (mkdtemp(pattern.data())) FPath = pattern + "/";
}

OtherFileSystemFolder::~OtherFileSystemFolder() {
  std::error_code ignored;
  // The form with an error code is used because an exception must not leave a destructor.
  if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
}

}  // namespace morvane::test

#include "outside/morvane/Registration.h"

#include <sys/stat.h>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Registry.h"

namespace morvane {

namespace platform = pictaro::platform;

namespace {

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The executable that starts this program on dataDir.
std::string ExecutableFor(const std::string& dataDir) {
  const std::string self = platform::ExecutablePath();
  if (platform::ExcludeTrailingDelimiter(platform::ExtractFilePath(self)) == dataDir) return self;
  const std::string launcher = platform::JoinPath(dataDir, "morvane");
  const std::string script =
      "#!/bin/sh\nexec " + ShellQuoted(self) + " --dir " + ShellQuoted(dataDir) + " \"$@\"\n";
  // Rewritten only when it changed: a new version is not executable until its
  // mode is set, and another program may be starting it at any moment.
  std::string current;
  struct stat status {};
  if (platform::ReadWholeFile(launcher, current, script.size()) && current == script &&
      lstat(launcher.c_str(), &status) == 0 && (status.st_mode & 0777) == 0755)
    return launcher;
  if (!platform::WriteFileAtomic(launcher, script) || chmod(launcher.c_str(), 0755) != 0)
    throw pictaro::Exception(pictaro::Format("Unable to write to %s", launcher.c_str()));
  return launcher;
}

}  // namespace

void Register(const std::string& dataDir) {
  platform::RegWriteString(platform::Hive::LocalMachine, AppPathsKey, "", ExecutableFor(dataDir));
  platform::RegWriteString(platform::Hive::CurrentUser, InstallKey, InstallValue, dataDir);
}

}  // namespace morvane

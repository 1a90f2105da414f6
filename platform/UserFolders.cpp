/*
 * Works out the user's folders from the environment anew on each call, keeping no state; the two
 * base folders share one helper, which falls back to a folder below HomeDir.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Files.h"

namespace pictaro::platform {

namespace {

// The variable's folder when it is absolute, else home + fallback.
std::string BaseFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return ExcludeTrailingDelimiter(value);
  return JoinPath(HomeDir(), fallback);
}

}  // namespace

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/";
}

std::string DataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

std::string ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace pictaro::platform

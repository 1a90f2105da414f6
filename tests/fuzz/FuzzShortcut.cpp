// Dropped shortcut files of any bytes: each file gives at most one address of
// at most the profile reader's length, and never an empty one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/DropFormats.h"
#include "platform/Profile.h"

namespace {

std::string folder;
std::string path;

void RemoveFolder() {
  std::remove(path.c_str());
  rmdir(folder.c_str());
}

// One file in a folder of its own, removed when the run ends.
const std::string& ShortcutPath() {
  if (path.empty()) {
    char name[] = "/tmp/fuzz-shortcut-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    folder = name;
    path = folder + "/dropped.URL";
    std::atexit(RemoveFolder);
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ShortcutPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  const std::vector<std::string> urls = pictaro::ShortcutUrls({path, path + ".missing.url"});
  if (urls.size() > 1) std::abort();
  if (!urls.empty() && (urls[0].empty() || urls[0].size() > pictaro::platform::ProfileValueMax)) {
    std::abort();
  }
  return 0;
}

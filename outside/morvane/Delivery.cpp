#include "outside/morvane/Delivery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"

namespace morvane {

namespace platform = pictaro::platform;

namespace {

// Leaves room for "(9999)" within the usual limit of 255 bytes per name.
constexpr size_t MaxNameBytes = 240;
constexpr int MaxNumbered = 9999;

std::string LastComponent(const std::string& text) {
  const size_t slash = text.find_last_of("/\\");
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// The extension of the address's last path component when it is short and
// made of letters and digits only, e.g. ".jpg".
std::string PlainExtensionOf(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = path.find("://");
  if (scheme != std::string::npos) {
    const size_t pathStart = path.find('/', scheme + 3);
    path = pathStart == std::string::npos ? std::string() : path.substr(pathStart);
  }
  const std::string ext = platform::ExtractFileExt(LastComponent(path));
  if (ext.size() < 2 || ext.size() > 8) return {};
  for (size_t i = 1; i < ext.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return {};
  return ext;
}

// Copies a file across file systems into a new hidden file of the target
// folder, under a name nobody can predict, so that the final step is still one
// rename there. Empty when it cannot; nothing is left behind then.
std::string CopyIntoFolder(const std::string& from, const std::string& target) {
  std::string temp;
  const int out = platform::CreateTemporaryFile(target, temp);
  if (out < 0) return {};
  const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  bool copied = in >= 0;
  char buffer[1 << 16];
  while (copied) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      copied = errno == EINTR;
      continue;
    }
    for (ssize_t done = 0; copied && done < n;) {
      const ssize_t written = write(out, buffer + done, static_cast<size_t>(n - done));
      if (written > 0) done += written;
      copied = written > 0 || errno == EINTR;
    }
  }
  const int saved = errno;
  if (in >= 0) close(in);
  copied = close(out) == 0 && copied;
  if (copied) return temp;
  unlink(temp.c_str());
  errno = saved;
  return {};
}

}  // namespace

bool HasControlBytes(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

std::string SafeLocalName(const std::string& localFile, const std::string& jobId,
                          const std::string& url) {
  if (HasControlBytes(localFile)) return {};
  const std::string name = LastComponent(localFile);
  if (name.empty() || name == "." || name == ".." || name.size() > MaxNameBytes)
    return jobId + PlainExtensionOf(url);
  return name;
}

std::string NumberedName(const std::string& name, int n) {
  const std::string ext = platform::ExtractFileExt(name);
  // A leading dot starts a hidden name, not an extension.
  const bool hasExt = !ext.empty() && ext.size() < name.size();
  const std::string stem = hasExt ? name.substr(0, name.size() - ext.size()) : name;
  return stem + "(" + std::to_string(n) + ")" + (hasExt ? ext : std::string());
}

Delivered Deliver(const std::string& partialFile, const std::string& folder,
                  const std::string& name) {
  Delivered result;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    result.Error = "LocalFolder is not an existing folder: " + folder;
    return result;
  }
  std::string source = partialFile;
  const std::string dir = platform::IncludeTrailingDelimiter(folder);
  for (int n = 0; n <= MaxNumbered; ++n) {
    const std::string target = dir + (n == 0 ? name : NumberedName(name, n));
    if (platform::RenameNoReplace(source, target)) {
      result.Ok = true;
      result.Path = target;
      return result;
    }
    if (errno == EXDEV && source == partialFile) {
      // Another file system: copy next to the target first, then rename there.
      source = CopyIntoFolder(partialFile, dir + name);
      if (source.empty()) {
        source = partialFile;
        break;
      }
      platform::DeleteFileIfExists(partialFile);
      --n;
      continue;
    }
    if (errno != EEXIST) break;
  }
  result.Error = std::string("Cannot deliver into ") + folder + ": " + std::strerror(errno);
  if (source != partialFile) platform::DeleteFileIfExists(source);
  return result;
}

}  // namespace morvane

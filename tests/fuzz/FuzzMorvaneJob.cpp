// The download manager's job file reader on any bytes: a job it takes holds
// every value whole, and a file with a NUL byte is never taken.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "outside/morvane/Jobs.h"
#include "platform/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const morvane::JobFile file = morvane::ParseJobFile(bytes, "10000001");
  using Kind = morvane::JobFile::Kind;
  if ((file.Status == Kind::Unreadable) == file.Error.empty()) std::abort();
  if (bytes.find('\0') != std::string_view::npos && file.Status != Kind::Unreadable) std::abort();
  if (file.Status != Kind::Complete) return 0;
  const morvane::Job& job = file.Task;
  for (const std::string* value :
       {&job.Url, &job.Title, &job.LocalFile, &job.LocalFolder, &job.Referer, &job.UserAgent}) {
    if (!pictaro::platform::ReadsBackWhole(*value)) std::abort();
  }
  return 0;
}

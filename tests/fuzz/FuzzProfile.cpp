// The profile-string reader on any bytes: lookups never fail, a rewrite is
// stable, and a value set is read back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ProfileText.h"

using pictaro::platform::ProfileText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ProfileText text = ProfileText::Parse(bytes);
  text.Find("STATE", "State");
  text.Find("", "");

  const std::string once = text.Format();
  if (ProfileText::Parse(once).Format() != once) std::abort();

  text.Set("SETTINGS", "LocalFile", "a.htm");
  text.Set("STATE", "State", "7");
  const ProfileText reread = ProfileText::Parse(text.Format());
  if (reread.Find("settings", "localfile") != "a.htm") std::abort();
  if (reread.Find("State", "STATE") != "7") std::abort();
  return 0;
}

// The registry hive reader on any bytes: a rewrite is stable and a value set
// is read back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/RegistryHive.h"

using pictaro::platform::RegistryHive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RegistryHive hive = RegistryHive::Parse(bytes);

  const std::string once = hive.Format();
  if (RegistryHive::Parse(once).Format() != once) std::abort();

  // The input's first bytes also serve as a name, to exercise the escaping.
  const std::string name(bytes.substr(0, 16));
  hive.CreateKey("Software\\Zelmor\\Pictaro").SetValue({name, RegistryHive::Type::Dword, {}, 7});
  const RegistryHive reread = RegistryHive::Parse(hive.Format());
  const RegistryHive::Key* key = reread.FindKey("software\\zelmor\\pictaro");
  const RegistryHive::Value* value = key ? key->FindValue(name) : nullptr;
  if (!value || value->ValueType != RegistryHive::Type::Dword || value->Dword != 7) std::abort();
  return 0;
}

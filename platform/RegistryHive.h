// One hive of the emulated registry as it is kept in its file: keys in the order
// they were created, each with its typed values in the order they were first set.
//
// The file is text, one entry a line (LF, CR LF also read):
//   [Software\Zelmor\Pictaro]     a key (its full path below the hive)
//   NextID=dword:10000003         a double word, 8 hexadecimal digits
//   @=string:/opt/morvane/morvane the default value (empty name) as a string
// Key paths, value names and strings escape the bytes below 0x20, 0x7F and
// "%=[]@;" as %HH. Blank lines and lines starting with ';' are comments; lines
// that cannot be read are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro::platform {

class RegistryHive {
 public:
  enum class Type { String, Dword };
  struct Value {
    std::string Name;
    Type ValueType = Type::String;
    std::string Text;
    std::uint32_t Dword = 0;
  };
  struct Key {
    std::string Path;
    std::vector<Value> Values;
    const Value* FindValue(std::string_view name) const;
    // Replaces the value of that name, or appends it.
    void SetValue(Value value);
  };

  static RegistryHive Parse(std::string_view bytes);
  std::string Format() const;

  const std::vector<Key>& Keys() const { return FKeys; }
  const Key* FindKey(std::string_view path) const;
  // True for a key that is stored or is the parent of one that is.
  bool KeyExists(std::string_view path) const;
  Key& CreateKey(std::string_view path);

 private:
  std::vector<Key> FKeys;
};

// A key path without leading and trailing backslashes.
std::string_view NormalizeKeyPath(std::string_view path);

}  // namespace pictaro::platform

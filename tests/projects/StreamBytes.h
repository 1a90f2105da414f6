// Pieces of Project.dat for building test files by hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pictaro::test {

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (const int byte : bytes) out += static_cast<char>(byte);
  return out;
}

// A length byte and the text.
inline std::string Short(std::string_view text) {
  return static_cast<char>(text.size()) + std::string(text);
}

// Signature, class name "TProj", empty component name.
inline std::string Head() { return "TPF0" + Short("TProj") + Short(""); }

// The two list ends that close a project: its properties, its owned components.
inline std::string Tail() { return Bytes({0x00, 0x00}); }

// A property: its name, then the value bytes.
inline std::string Prop(std::string_view name, const std::string& value) {
  return Short(name) + value;
}

inline std::string Int8(int value) { return Bytes({0x02, value & 0xFF}); }
inline std::string ShortText(std::string_view text) { return Bytes({0x06}) + Short(text); }
inline std::string LongText(std::uint32_t length, std::string_view text) {
  return Bytes({0x0C, static_cast<int>(length & 0xFF), static_cast<int>((length >> 8) & 0xFF),
                static_cast<int>((length >> 16) & 0xFF), static_cast<int>(length >> 24)}) +
         std::string(text);
}

// "Links" with the given items, each already holding its 0x01 ... 0x00.
inline std::string Links(std::initializer_list<std::string> items) {
  std::string out = Short("Links") + Bytes({0x0E});
  for (const std::string& item : items) out += item;
  return out + Bytes({0x00});
}
inline std::string Item(const std::string& properties) {
  return Bytes({0x01}) + properties + Bytes({0x00});
}

}  // namespace pictaro::test

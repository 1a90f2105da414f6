// Whole files as bytes, for setting up and checking test folders.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace pictaro::test {

inline void WriteBytes(const std::string& path, std::string_view bytes = {}) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pictaro::test

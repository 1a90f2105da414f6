// The file a transfer writes into before its delivery.
#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class PartialFile {
 public:
  PartialFile() = default;
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  // Opens the file, keeping what it holds when resume is true and it is a
  // plain file of this user's with no other name; otherwise a new, empty file
  // replaces whatever is at path (a link there is never followed). False
  // (errno set) when it cannot be opened.
  [[nodiscard]] bool Open(const std::string& path, bool resume);
  // The bytes in the file so far.
  std::uint64_t Size() const { return FSize; }
  // False (errno set) when the file cannot be written.
  [[nodiscard]] bool Append(const char* data, size_t length);
  // Empties the file, to start over.
  [[nodiscard]] bool Truncate();
  // False (errno set) when the last writes did not make it.
  [[nodiscard]] bool Close();

 private:
  int FFd = -1;
  std::uint64_t FSize = 0;
};

}  // namespace morvane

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
  // A new, empty file whose bytes are held in memory (Hold) until Create puts
  // them into a new file at path, as Open without resume would; a transfer
  // killed before leaves no file.
  void Begin(const std::string& path);
  // Whether the bytes so far are held in memory only.
  bool InMemory() const { return FFd < 0 && !FPath.empty(); }
  void Hold(const char* data, size_t length);
  [[nodiscard]] bool Create();
  // The bytes in the file so far, held in memory or written.
  std::uint64_t Size() const { return FSize; }
  // The bytes of them in the file on disk.
  std::uint64_t SizeOnDisk() const { return FSize - FHeld.size(); }
  // False (errno set) when the file cannot be written.
  [[nodiscard]] bool Append(const char* data, size_t length);
  // Empties the file, to start over.
  [[nodiscard]] bool Truncate();
  // False (errno set) when the last writes did not make it; bytes held in
  // memory are written first.
  [[nodiscard]] bool Close();

 private:
  int FFd = -1;
  std::uint64_t FSize = 0;
  std::string FPath;  // of a file begun in memory
  std::string FHeld;  // its bytes until it is created
};

}  // namespace morvane

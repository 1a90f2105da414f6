// The file list of a drop (format CfHdrop) as one memory block: a 20-byte
// header (offset of the names, the drop point, a non-client flag and a wide-name
// flag, each 32-bit little-endian), then the names, each ended by a NUL byte,
// and one more NUL after the last. Names are byte strings (the wide-name flag
// is 0); a block with wide names, or one that cannot be read, lists no files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pictaro::platform {

inline constexpr std::size_t DropFilesHeaderSize = 20;
// The index that asks DragQueryFileA for the number of files.
inline constexpr unsigned DragQueryCount = 0xFFFFFFFF;

// The block for the names; empty names and names holding a NUL byte cannot be
// listed and are left out.
std::string MakeDropFiles(const std::vector<std::string>& names);

// A handle to a file list: the block read once, so that reading every name is
// linear in the block's size. It views the block, which must outlive it.
class HDrop {
 public:
  explicit HDrop(std::string_view block);

  std::size_t Count() const { return FNames.size(); }
  std::string_view Name(std::size_t index) const { return FNames[index]; }

 private:
  std::vector<std::string_view> FNames;
};

// With index DragQueryCount: the number of files. With buffer nullptr: the
// length of name index. Otherwise copies at most size - 1 bytes of the name
// and a NUL into buffer and returns the bytes copied. 0 for an index out of
// range.
unsigned DragQueryFileA(const HDrop& drop, unsigned index, char* buffer, unsigned size);

}  // namespace pictaro::platform

/*
 * Writes and reads the memory block that carries a list of dropped files. MakeDropFiles builds the
 * header and the names, HDrop splits such a block into views once, and DragQueryFileA answers
 * queries from those views. The reader checks the header before using it, so a block it cannot
 * accept simply gives a count of 0.
 */
#include "platform/DropFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pictaro::platform {

namespace {

void AppendUint32(std::string& block, std::uint32_t value) {
  // Lowest byte first whatever the machine's own order: 20 is written as 14 00 00 00 in
  // hexadecimal.
  for (int i = 0; i < 4; ++i) block += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t ReadUint32(std::string_view block, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set the
    // higher bits.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(block[offset + i])) << (8 * i);
  }
  return value;
}

constexpr std::size_t NamesOffsetField = 0;
constexpr std::size_t WideField = 16;

}  // namespace

std::string MakeDropFiles(const std::vector<std::string>& names) {
  std::string block;
  AppendUint32(block, DropFilesHeaderSize);
  AppendUint32(block, 0);  // drop point x
  AppendUint32(block, 0);  // drop point y
  AppendUint32(block, 0);  // not in a non-client area
  AppendUint32(block, 0);  // byte-string names
  for (const std::string& name : names) {
    // An empty name would look like the end of the list and hide the names after it.
    if (name.empty() || name.find('\0') != std::string::npos) continue;
    block += name;
    block += '\0';
  }
  // For the single name "a" the block is 20 + 2 + 1 = 23 bytes.
  block += '\0';
  return block;
}

HDrop::HDrop(std::string_view block) {
  if (block.size() < DropFilesHeaderSize || ReadUint32(block, WideField) != 0) return;
  const std::size_t namesOffset = ReadUint32(block, NamesOffsetField);
  // An offset equal to the block's size is accepted and leaves an empty rest, hence no names.
  if (namesOffset > block.size()) return;
  std::string_view rest = block.substr(namesOffset);
  // Only names ended by their NUL count; an empty name ends the list.
  for (;;) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos || end == 0) break;
    FNames.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
}

unsigned DragQueryFileA(const HDrop& drop, unsigned index, char* buffer, unsigned size) {
  // Tested before the range check, which would otherwise answer 0 for this index.
  if (index == DragQueryCount) return static_cast<unsigned>(drop.Count());
  if (index >= drop.Count()) return 0;
  const std::string_view name = drop.Name(index);
  if (buffer == nullptr) return static_cast<unsigned>(name.size());
  // Keeps size - 1 below from wrapping around to a huge length.
  if (size == 0) return 0;
  const std::size_t length = std::min<std::size_t>(name.size(), size - 1);
  std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
  return static_cast<unsigned>(length);
}

}  // namespace pictaro::platform

/*
 * Turns typed values into a byte string and back, with the two classes as mirror images of each
 * other. ComponentWriter appends to FBytes, so the order of its calls is the layout of the stream.
 * ComponentReader moves FPosition forward over bytes it does not own, and its caller must ask for
 * values in the order they were written. Each value carries a type byte that fixes how many bytes
 * follow, while names are bare short strings without one.
 */
#include "projects/ComponentStream.h"

#include <limits>

#include "platform/Exception.h"

namespace pictaro {

namespace {

constexpr std::int32_t NoDefault = std::numeric_limits<std::int32_t>::min();

// Being [[noreturn]] lets the value-returning readers below end a switch in these calls without a
// return statement.
[[noreturn]] void ReadError() { throw Exception("Stream read error"); }
[[noreturn]] void PropValueError() { throw Exception("Invalid property value"); }

}  // namespace

// Writer

void ComponentWriter::WriteSignature() { FBytes += StreamSignature; }

void ComponentWriter::WriteShortString(std::string_view text) {
  // A length of 200 is stored as the byte C8; ReadByte goes through an unsigned type, so it comes
  // back as 200 even where char is signed.
  FBytes += static_cast<char>(text.size());
  FBytes += text;
}

void ComponentWriter::WriteValueType(ValueType type) { FBytes += static_cast<char>(type); }

// The lowest byte goes first: 300 is 0x012C, so width 2 gives 2C 01.
void ComponentWriter::WriteLittleEndian(std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) FBytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void ComponentWriter::WriteInteger(std::int32_t value) {
  // Dropping the high bytes of the unsigned form loses nothing once the range is checked: -2 is
  // FFFFFFFE, stored as FE, and ReadInteger widens it back to -2. 200 does not fit a signed byte
  // and takes two.
  const auto bits = static_cast<std::uint32_t>(value);
  if (value >= -128 && value <= 127) {
    WriteValueType(ValueType::vaInt8);
    WriteLittleEndian(bits, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteValueType(ValueType::vaInt16);
    WriteLittleEndian(bits, 2);
  } else {
    WriteValueType(ValueType::vaInt32);
    WriteLittleEndian(bits, 4);
  }
}

void ComponentWriter::WriteString(std::string_view value) {
  if (value.size() <= 255) {
    WriteValueType(ValueType::vaString);
    WriteShortString(value);
    return;
  }
  // The length field has four bytes, so a longer text is refused before its type byte is added.
  if (value.size() > std::numeric_limits<std::uint32_t>::max())
    throw Exception("Stream write error");
  WriteValueType(ValueType::vaLString);
  WriteLittleEndian(static_cast<std::uint32_t>(value.size()), 4);
  FBytes += value;
}

void ComponentWriter::WriteIntegerProperty(std::string_view name, std::int32_t value) {
  if (value == NoDefault) return;
  WriteShortString(name);
  WriteInteger(value);
}

// The type byte is the whole value, and false is written out too, unlike an empty string.
void ComponentWriter::WriteBooleanProperty(std::string_view name, bool value) {
  WriteShortString(name);
  WriteValueType(value ? ValueType::vaTrue : ValueType::vaFalse);
}

void ComponentWriter::WriteStringProperty(std::string_view name, std::string_view value) {
  if (value.empty()) return;
  WriteShortString(name);
  WriteString(value);
}

// Reader

std::uint8_t ComponentReader::ReadByte() {
  if (FPosition >= FBytes.size()) ReadError();
  return static_cast<std::uint8_t>(FBytes[FPosition++]);
}

// Checked against what remains before anything is allocated: a length field
// larger than the file is a read error, not an allocation.
std::string_view ComponentReader::ReadBytes(std::size_t count) {
  // FPosition never passes the end, so this subtraction cannot wrap, whereas FPosition + count
  // could.
  if (count > FBytes.size() - FPosition) ReadError();
  const std::string_view part = FBytes.substr(FPosition, count);
  FPosition += count;
  return part;
}

std::uint32_t ComponentReader::ReadLittleEndian(int width) {
  const std::string_view part = ReadBytes(static_cast<std::size_t>(width));
  std::uint32_t value = 0;
  // Starts at the highest byte: 2C 01 gives 1, then 1 * 256 + 0x2C = 300. The unsigned cast keeps
  // a byte such as C8 from spreading sign bits over the result.
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | static_cast<std::uint8_t>(part[static_cast<std::size_t>(i)]);
  return value;
}

void ComponentReader::ReadSignature() {
  if (ReadBytes(StreamSignature.size()) != StreamSignature)
    throw Exception("Invalid stream format");
}

std::string ComponentReader::ReadShortString() {
  const std::uint8_t length = ReadByte();
  return std::string(ReadBytes(length));
}

// An unknown byte is no error here; it matches no enumerator and fails in whichever read consumes
// it.
ValueType ComponentReader::NextValue() {
  if (FPosition >= FBytes.size()) ReadError();
  return static_cast<ValueType>(FBytes[FPosition]);
}

void ComponentReader::ReadListEnd() { CheckValue(ValueType::vaNull); }

void ComponentReader::CheckValue(ValueType type) {
  if (static_cast<ValueType>(ReadByte()) != type) PropValueError();
}

bool ComponentReader::NextIsInteger() {
  const ValueType type = NextValue();
  return type == ValueType::vaInt8 || type == ValueType::vaInt16 || type == ValueType::vaInt32;
}

std::int32_t ComponentReader::ReadInteger() {
  switch (static_cast<ValueType>(ReadByte())) {
    case ValueType::vaInt8:
      // The narrow signed cast restores the sign: FE becomes -2, not 254.
      return static_cast<std::int8_t>(ReadLittleEndian(1));
    case ValueType::vaInt16:
      return static_cast<std::int16_t>(ReadLittleEndian(2));
    case ValueType::vaInt32:
      return static_cast<std::int32_t>(ReadLittleEndian(4));
    default:
      PropValueError();
  }
}

bool ComponentReader::ReadBoolean() {
  switch (static_cast<ValueType>(ReadByte())) {
    case ValueType::vaFalse:
      return false;
    case ValueType::vaTrue:
      return true;
    default:
      PropValueError();
  }
}

std::string ComponentReader::ReadString() {
  switch (static_cast<ValueType>(ReadByte())) {
    case ValueType::vaString:
      return ReadShortString();
    case ValueType::vaLString:
      return std::string(ReadBytes(ReadLittleEndian(4)));
    default:
      PropValueError();
  }
}

}  // namespace pictaro

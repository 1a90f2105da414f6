// The component-stream layout Project.dat is written in: a signature, a class
// name, a component name, then typed property values. The writer produces the
// exact bytes; the reader works on bytes in memory, never reads past their end
// and never allocates more than the bytes that remain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pictaro {

// The type byte in front of every value.
enum class ValueType : std::uint8_t {
  vaNull = 0x00,  // end of a list
  vaList = 0x01,  // begin of one collection item
  vaInt8 = 0x02,
  vaInt16 = 0x03,
  vaInt32 = 0x04,
  vaString = 0x06,  // short text: 1 length byte
  vaFalse = 0x08,
  vaTrue = 0x09,
  vaLString = 0x0C,  // long text: 4 length bytes
  vaCollection = 0x0E,
};

inline constexpr std::string_view StreamSignature = "TPF0";

class ComponentWriter {
 public:
  void WriteSignature();
  // One length byte, then the bytes; names are at most 255 bytes long.
  void WriteShortString(std::string_view text);
  void WriteValueType(ValueType type);
  void WriteListEnd() { WriteValueType(ValueType::vaNull); }

  // Properties: the name, then the value, each in the narrowest form. An integer
  // equal to the "no default" marker (-2147483648) and an empty string are left
  // out, name included.
  void WriteIntegerProperty(std::string_view name, std::int32_t value);
  void WriteBooleanProperty(std::string_view name, bool value);
  void WriteStringProperty(std::string_view name, std::string_view value);

  const std::string& Bytes() const { return FBytes; }

 private:
  void WriteInteger(std::int32_t value);
  void WriteString(std::string_view value);
  void WriteLittleEndian(std::uint32_t value, int width);

  std::string FBytes;
};

// Every read fails with "Stream read error" when the bytes end before it is done;
// a value of the wrong type fails with "Invalid property value".
class ComponentReader {
 public:
  explicit ComponentReader(std::string_view bytes) : FBytes(bytes) {}

  // "Invalid stream format" unless the bytes begin with the signature.
  void ReadSignature();
  std::string ReadShortString();
  // The next type byte, left unread.
  ValueType NextValue();
  // True when the next byte ends a list (it is left unread).
  bool EndOfList() { return NextValue() == ValueType::vaNull; }
  void ReadListEnd();
  // Fails with "Invalid property value" unless the next type byte is `type`.
  void CheckValue(ValueType type);

  std::int32_t ReadInteger();  // 8, 16 or 32 bits, sign-extended
  bool ReadBoolean();
  std::string ReadString();  // short or long text
  bool NextIsInteger();

 private:
  std::uint8_t ReadByte();
  std::string_view ReadBytes(std::size_t count);
  std::uint32_t ReadLittleEndian(int width);

  std::string_view FBytes;
  std::size_t FPosition = 0;
};

}  // namespace pictaro

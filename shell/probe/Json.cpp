/*
 * Appends JSON text to one string as the calls come, with no record of the open levels. The single
 * flag FNeedComma is enough: openers and Key clear it, while values and closers set it for
 * whatever follows. The caller must close what it opens and give each Key one value.
 */
#include "shell/probe/Json.h"

namespace pictaro::probe {

void AppendJsonString(std::string& out, std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : bytes) {
    // char may be signed; a byte such as 0xE9 would then be negative and index hex out of range.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          out += "\\u00";
          out += hex[byte >> 4];
          out += hex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void JsonWriter::BeforeValue() {
  if (FNeedComma) FOut += ',';
  FNeedComma = true;
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  FOut += '{';
  FNeedComma = false;
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  FOut += '}';
  // The closed object counts as a value of the level around it, even when it was empty.
  FNeedComma = true;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  FOut += '[';
  FNeedComma = false;
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  FOut += ']';
  FNeedComma = true;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  AppendJsonString(FOut, name);
  FOut += ':';
  FNeedComma = false;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view bytes) {
  BeforeValue();
  AppendJsonString(FOut, bytes);
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
  BeforeValue();
  FOut += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  FOut += value ? "true" : "false";
  return *this;
}

}  // namespace pictaro::probe

/*
 * Checks the JSON text that the probe's string and object writers produce. Byte strings go through
 * Quoted and are compared with literal JSON, then the 256 byte values are written and turned back
 * by Unquoted, and last a chain of writer calls is compared with its complete text. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/probe/Json.h"

namespace pictaro::probe {
namespace {

std::string Quoted(std::string_view bytes) {
  std::string out;
  AppendJsonString(out, bytes);
  return out;
}

// Reads back a JSON string the way a JSON reader would, taking each code point
// for the byte of the same value; -1 on anything else.
std::string Unquoted(std::string_view json) {
  std::string out;
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return "-1";
  // The bound leaves out the closing quote, and an escape moves i on to the character after the
  // backslash.
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    const char c = json[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    const char escape = json[++i];
    switch (escape) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        const unsigned long code = std::stoul(std::string(json.substr(i + 1, 4)), nullptr, 16);
        if (code > 0xFF) return "-1";
        out += static_cast<char>(code);
        i += 4;
        break;
      }
      default:
        // A quote, a backslash or a slash stands for itself after the backslash.
        out += escape;
    }
  }
  return out;
}

TEST(Json, StringsAreByteStrings) {
  // The row of control bytes passes its length, 4, because a string built from the literal alone
  // would end at the leading zero byte.
  const struct {
    std::string Bytes;
    std::string Json;
  } cases[] = {
      {"http://host/a b.jpg", R"("http://host/a b.jpg")"},
      {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\0\x01\x1F\x7F", 4), R"("\u0000\u0001\u001f\u007f")"},
      {"\x80\xC3\xA9\xFF", R"("\u0080\u00c3\u00a9\u00ff")"},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.Bytes), c.Json) << c.Json;
}

TEST(Json, EveryByteRoundTripsAsPlainAscii) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const std::string json = Quoted(everyByte);
  // Where char is signed, a raw byte from 0x80 up is negative and fails the first half of the
  // condition.
  for (const char c : json) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(c);
  EXPECT_EQ(Unquoted(json), everyByte);
}

TEST(Json, WriterPlacesCommas) {
  JsonWriter json;
  json.BeginObject();
  json.Key("a").Int(-1);
  // Siblings get a comma between them, a value after its key does not. The empty object and "x"
  // after a closed object check that leaving a nested level still puts a comma before the next
  // element.
  json.Key("b").BeginArray().BeginObject().Key("c").Bool(true).EndObject();
  json.BeginObject().EndObject().String("x").EndArray();
  json.Key("d").Bool(false);
  json.EndObject();
  EXPECT_EQ(json.Text(), R"({"a":-1,"b":[{"c":true},{},"x"],"d":false})");
}

}  // namespace
}  // namespace pictaro::probe

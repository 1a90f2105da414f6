// JSON output of the probe. Strings are byte strings: each byte is written as
// the code point of the same value (0x80-0xFF as \u0080-\u00FF, control bytes
// escaped), so any bytes round-trip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pictaro::probe {

void AppendJsonString(std::string& out, std::string_view bytes);

// Builds one JSON object or array, key by key; commas are placed for the caller.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view bytes);
  JsonWriter& Int(std::int64_t value);
  JsonWriter& Bool(bool value);

  const std::string& Text() const { return FOut; }

 private:
  void BeforeValue();

  std::string FOut;
  bool FNeedComma = false;
};

}  // namespace pictaro::probe

#include "jobs/JobLog.h"

#include "platform/Text.h"

namespace pictaro {

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// Cut to at most max bytes, never inside a UTF-8 character.
std::string_view CutUtf8(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string_view LastLogLine(std::string_view tail) {
  // Line breaks at the end (LF or CR LF, and empty lines) are not a line.
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.remove_suffix(1);
  const std::size_t lineBreak = tail.rfind('\n');
  return lineBreak == std::string_view::npos ? tail : tail.substr(lineBreak + 1);
}

std::string FailureReasonOfLogLine(std::string_view line) {
  // 1. The first four fields: date, time, outcome, address.
  std::string_view fields[4];
  std::size_t at = 0;
  for (std::string_view& field : fields) {
    const std::size_t blank = line.find(' ', at);
    if (blank == std::string_view::npos) return {};
    field = line.substr(at, blank - at);
    at = blank + 1;
  }
  // 2. Only a failed job has a reason.
  if (fields[2] != "failed") return {};
  // 3. The text after the first ": " that follows the address.
  const std::size_t colon = line.find(": ", at);
  if (colon == std::string_view::npos) return {};
  std::string reason;
  for (const char c : line.substr(colon + 2)) {
    if (!IsControl(c)) reason += c;
  }
  return std::string(CutUtf8(TrimBlanks(reason), FailureReasonMax));
}

}  // namespace pictaro

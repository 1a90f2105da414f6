/*
 * Builds the text of log lines about finished and failed transfers. HttpReason takes the server's
 * own phrase from the status line, falls back on a fixed table, and puts the code in front.
 * CleanReason and LogAddress strip or escape control bytes in reasons and addresses, so neither
 * can break a line in two. FailedLine and DoneLine join the pieces.
 */
#include "outside/morvane/LogLine.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/Text.h"

namespace morvane {

namespace {

constexpr std::array<std::pair<long, std::string_view>, 50> StandardPhrases = {{
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {507, "Insufficient Storage"},
    {511, "Network Authentication Required"},
}};

bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below 0x20
  // without the cast.
  return byte < 0x20 || byte == 0x7F;
}

// The phrase of a status line: what follows "HTTP/x", a blank, the code and a blank.
std::string_view PhraseOf(std::string_view statusLine) {
  if (!statusLine.starts_with("HTTP/")) return {};
  const size_t code = statusLine.find(' ');
  if (code == std::string_view::npos) return {};
  // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, which leaves "Not Found"; "HTTP/2 404"
  // has no second blank and gives an empty phrase.
  const size_t phrase = statusLine.find(' ', code + 1);
  return phrase == std::string_view::npos ? std::string_view() : statusLine.substr(phrase + 1);
}

}  // namespace

std::string_view StandardReasonPhrase(long status) {
  for (const auto& [code, phrase] : StandardPhrases)
    if (code == status) return phrase;
  // A code outside the table, such as 418, gives an empty view, which HttpReason takes as no
  // phrase.
  return {};
}

std::string CleanReason(std::string_view text) {
  std::string clean;
  for (const char c : text)
    if (!IsControlByte(c)) clean += c;
  // Trimmed after the control bytes are gone, since removing one can expose a blank at either end.
  clean = std::string(pictaro::TrimBlanks(clean));
  if (clean.size() <= ReasonMax) return clean;
  // Back to the start of the character that would be cut: UTF-8 continuation
  // bytes are 10xxxxxx.
  size_t end = ReasonMax;
  while (end > 0 && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80) --end;
  // The byte at end starts a character, so the cut falls just before it and no character is split.
  clean.resize(end);
  return clean;
}

std::string HttpReason(long status, std::string_view statusLine) {
  std::string phrase = CleanReason(PhraseOf(statusLine));
  if (phrase.empty()) phrase = StandardReasonPhrase(status);
  const std::string code = std::to_string(status);
  // Cleaned again because the code and blank can push a phrase of full length past ReasonMax. A
  // status of 599 with no phrase gives just "599".
  return CleanReason(phrase.empty() ? code : code + " " + phrase);
}

std::string LogAddress(std::string_view url) {
  if (url.empty()) return "-";
  std::string field;
  for (const char c : url) {
    // A blank would end the address field early, so "a b" becomes "a%20b". A '%' passes unchanged,
    // which keeps addresses that are already escaped as they were.
    if (c == ' ' || IsControlByte(c)) {
      // Room for '%', two hex digits and the terminating null.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      field += escaped;
    } else {
      field += c;
    }
  }
  return field;
}

std::string FailedLine(std::string_view url, std::string_view details, std::string_view reason) {
  return "failed " + LogAddress(url) + " (" + std::string(details) + "): " + CleanReason(reason);
}

// An empty url still fills its field: "done - (details) -> path".
std::string DoneLine(std::string_view url, std::string_view details, std::string_view path) {
  return "done " + LogAddress(url) + " (" + std::string(details) + ") -> " + std::string(path);
}

}  // namespace morvane

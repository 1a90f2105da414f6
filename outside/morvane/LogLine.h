// The line a job leaves in its log and on standard output when it ends, and
// the reason a failed job gives in it. Another program may show that reason to
// its user, so it is in words a person understands, and since part of it comes
// from outside (a server's reason phrase), it holds no control bytes and is
// kept short. README.md says how another program reads it back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane {

// The longest reason a line carries, in bytes.
inline constexpr size_t ReasonMax = 200;

// The reason of a failed HTTP response: its code and the server's reason
// phrase from statusLine ("HTTP/1.1 404 Not Found"), or the standard phrase
// for the code when the server sends none ("404 Not Found").
std::string HttpReason(long status, std::string_view statusLine);
// The standard reason phrase of an HTTP status code; empty for a code without one.
std::string_view StandardReasonPhrase(long status);
// The text without control bytes (below 32, and 127) and blanks around it, cut
// to ReasonMax bytes without splitting a UTF-8 character.
std::string CleanReason(std::string_view text);
// The address as one field of the line: its spaces and control bytes written
// as %XX; "-" for none.
std::string LogAddress(std::string_view url);

// "failed ADDRESS (DETAILS): REASON"
std::string FailedLine(std::string_view url, std::string_view details, std::string_view reason);
// "done ADDRESS (DETAILS) -> PATH"
std::string DoneLine(std::string_view url, std::string_view details, std::string_view path);

}  // namespace morvane

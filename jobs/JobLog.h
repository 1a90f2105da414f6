// Why a job failed, in the words of the download manager's log of the job. The
// log belongs to the download manager and is read as outside input: only its
// last line, found in at most the last JobLogTailMax bytes; control bytes are
// left out and the reason is cut to FailureReasonMax bytes. A job without a
// log, or whose last line names no reason, gives none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pictaro {

// As much of a log's end as is read: a line holds an address of up to 1023
// bytes (more once its blanks are written as %XX) and a reason of up to 200.
inline constexpr std::size_t JobLogTailMax = 4096;
inline constexpr std::size_t FailureReasonMax = 200;

// The last line of the bytes that is not empty, without its line break.
std::string_view LastLogLine(std::string_view tail);

// The reason a log line gives. The line is "DATE TIME OUTCOME ADDRESS ...",
// its first four fields split at single blanks (the address holds no blank);
// only the outcome "failed" has a reason: the text after the first ": " that
// follows the address. Empty for any other line.
std::string FailureReasonOfLogLine(std::string_view line);

}  // namespace pictaro

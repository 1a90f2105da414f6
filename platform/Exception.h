// The one error type of the program: an exception that carries the message the
// user reads. Handlers do not catch it; one place shows it in the error box.
#pragma once

#include <stdexcept>
#include <string>

namespace pictaro {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// printf-style formatting of a message text ("Cannot open file %s").
[[nodiscard]] std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pictaro

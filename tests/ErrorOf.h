// The message a call fails with, for tests that check what an error says.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace pictaro::test {

// What the exception the call throws says; "no error" when it throws none.
inline std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace pictaro::test

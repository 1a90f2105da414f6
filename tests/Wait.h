// The one way tests wait for something another thread or process does: look
// again and again until it holds. The timeout is a guard against a test that
// would hang, never a measure of speed.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace pictaro::test {

// Calls done() until it holds, running meanwhile() between two looks (by
// default a 10 ms sleep); false when it still does not hold once the timeout
// has passed.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20),
                      const std::function<void()>& meanwhile = {}) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (meanwhile) {
      meanwhile();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return true;
}

}  // namespace pictaro::test

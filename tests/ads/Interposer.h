// Counts the calls of the process that open a file or a socket (open, openat,
// creat, fopen, socket, socketpair and their 64-bit forms) while CountingOpens
// is set. The program that links this must export its names (ENABLE_EXPORTS).
#pragma once

#include <atomic>

namespace pictaro::test {

extern std::atomic<bool> CountingOpens;
extern std::atomic<int> OpensCounted;

}  // namespace pictaro::test

// Counts the calls of the global operator new in a benchmark executable that
// links AllocationCount.cpp, so a benchmark can report allocations per call.
#pragma once

namespace pictaro::bench {

long AllocationCount();

}  // namespace pictaro::bench

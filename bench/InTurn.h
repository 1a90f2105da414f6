// Ratios from the best processor time of contenders measured in turn, round
// after round, so that they meet the same disturbances from other work on the
// machine (other builds on a shared one).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <vector>

namespace pictaro::bench {

inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The best processor seconds of each pass over rounds, the passes run in turn.
template <typename... Passes>
std::vector<double> BestSeconds(int rounds, Passes... passes) {
  std::vector<double> best(sizeof...(passes), 1e9);
  for (int round = 0; round < rounds; ++round) {
    std::size_t i = 0;
    (
        [&] {
          const double start = ThreadCpuSeconds();
          benchmark::DoNotOptimize(passes());
          best[i] = std::min(best[i], ThreadCpuSeconds() - start);
          ++i;
        }(),
        ...);
  }
  return best;
}

}  // namespace pictaro::bench

// Prints the usual table and keeps each benchmark's time per iteration, so a
// benchmark's main can print ratios against its peer measured in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace pictaro::bench {

class TimesReporter : public benchmark::ConsoleReporter {
 public:
  TimesReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      FTimes[run.run_name.function_name] = {run.GetAdjustedRealTime() / unit,
                                            run.GetAdjustedCPUTime() / unit};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Seconds per iteration of the named benchmark; 0 when it did not run.
  double RealSeconds(const std::string& name) const { return Find(name).Real; }
  double CpuSeconds(const std::string& name) const { return Find(name).Cpu; }

 private:
  struct Times {
    double Real = 0;
    double Cpu = 0;
  };

  Times Find(const std::string& name) const {
    const auto found = FTimes.find(name);
    return found == FTimes.end() ? Times{} : found->second;
  }

  std::map<std::string, Times> FTimes;
};

}  // namespace pictaro::bench

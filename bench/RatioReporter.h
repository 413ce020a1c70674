// The console reporter of the benchmarks that print ratios: it keeps the
// median real and CPU times of each benchmark (or its single run's times)
// and prints one benchmark's time over another's, both ways (on a loaded
// machine the CPU times wait for no other process).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;     // median real time by benchmark
  std::map<std::string, double> cpuTimes;  // median CPU time by benchmark

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") ||
          (run.run_type == Run::RT_Iteration && !times.count(name))) {
        times[name] = run.GetAdjustedRealTime();
        cpuTimes[name] = run.GetAdjustedCPUTime();
      }
    }
  }

  void PrintRatio(const char* what, const char* routine, const char* baseline) {
    const auto a = times.find(routine), b = times.find(baseline);
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    const double cpuBase = cpuTimes[baseline];
    std::printf("ratio %-44s %8.2f  (%s / %s; CPU %.2f)\n", what, a->second / b->second, routine, baseline,
                cpuBase > 0 ? cpuTimes[routine] / cpuBase : 0.0);
  }
};

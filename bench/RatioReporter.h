// The console reporter of the benchmarks that print ratios: it keeps the
// median real time of each benchmark (or its single run's time) and prints
// one benchmark's time over another's.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      else if (run.run_type == Run::RT_Iteration && !times.count(run.run_name.function_name))
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }

  void PrintRatio(const char* what, const char* routine, const char* baseline) {
    const auto a = times.find(routine), b = times.find(baseline);
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    std::printf("ratio %-44s %8.2f  (%s / %s)\n", what, a->second / b->second, routine, baseline);
  }
};

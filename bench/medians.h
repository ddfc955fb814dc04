#pragma once
// Google Benchmark's table, and the median real time of every benchmark kept by its function
// name, for the figures a benchmark prints after the table.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tessivo::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }

 protected:
  std::map<std::string, double> medians_;  // in the benchmark's unit
};

}  // namespace tessivo::bench

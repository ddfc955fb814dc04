#pragma once
// The medians of a Google Benchmark run and their ratios against a reference measured in the
// same run, as the host benchmarks print them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tessivo::bench {

// Keeps the median time and size of every benchmark for the ratios printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double ms = 0;
    double bytes = 0;
  };
  std::map<std::string, Median> medians;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      const auto bytes = run.counters.find("bytes");
      medians[run.run_name.function_name] = {
          run.GetAdjustedRealTime(), bytes == run.counters.end() ? 0 : double(bytes->second)};
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

inline void print_ratio(const MedianReporter& r, const char* ours, const char* reference,
                        const char* ours_label, const char* reference_label) {
  const auto a = r.medians.find(ours), b = r.medians.find(reference);
  if (a == r.medians.end() || b == r.medians.end() || b->second.ms == 0 || b->second.bytes == 0)
    return;
  std::printf("%-44s %9.2f ms %11.0f bytes\n", ours_label, a->second.ms, a->second.bytes);
  std::printf("%-44s %9.2f ms %11.0f bytes\n", reference_label, b->second.ms, b->second.bytes);
  std::printf("  time ratio %.3f, size ratio %.3f\n\n", a->second.ms / b->second.ms,
              a->second.bytes / b->second.bytes);
}

}  // namespace tessivo::bench

// The eleven masking rules over OCR-like text: recognised lines of words, numbers and
// punctuation with a little private data among them. The cost should grow linearly with the
// length; the goal is at most 200 µs for 2 KB on one core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mask/rules.h"
#include "ocr_text.h"

namespace {

using bench::ocr_like_text;

void AllRules(benchmark::State& state) {
  const std::string text = ocr_like_text(static_cast<std::size_t>(state.range(0)));
  // Compile the patterns outside the timing: that happens once per process.
  benchmark::DoNotOptimize(tessivo::find_private_spans(text));
  std::size_t found = 0;
  for (auto _ : state) {
    const auto spans = tessivo::find_private_spans(text);
    found = spans.size();
    benchmark::DoNotOptimize(spans.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  state.counters["spans"] = static_cast<double>(found);
}
BENCHMARK(AllRules)
    ->Arg(2 * 1024)
    ->Arg(5 * 1024)
    ->Arg(10 * 1024)
    ->Arg(20 * 1024)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// The same sizes over a different text each time, cut from a long one: repeating one text
// lets the branch predictor learn it, which flatters the short texts most.
void AllRulesFreshText(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string long_text = ocr_like_text(64 * size);
  std::vector<std::string_view> texts;
  for (std::size_t at = 0; at + size <= long_text.size(); at += size) {
    texts.push_back(std::string_view(long_text).substr(at, size));
  }
  benchmark::DoNotOptimize(tessivo::find_private_spans(texts[0]));
  std::size_t next = 0;
  for (auto _ : state) {
    const auto spans = tessivo::find_private_spans(texts[next]);
    next = (next + 1) % texts.size();
    benchmark::DoNotOptimize(spans.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(AllRulesFreshText)
    ->Arg(2 * 1024)
    ->Arg(20 * 1024)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// Each rule alone, to see which one costs most.
void OneRule(benchmark::State& state) {
  const auto rule = tessivo::mask_rules()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(rule.name));
  const std::string text = ocr_like_text(static_cast<std::size_t>(state.range(1)));
  benchmark::DoNotOptimize(tessivo::find_rule_spans(rule.name, text));
  for (auto _ : state) benchmark::DoNotOptimize(tessivo::find_rule_spans(rule.name, text));
}
BENCHMARK(OneRule)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 10, 1), {2 * 1024, 20 * 1024}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

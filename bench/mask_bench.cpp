// The eleven masking rules over OCR-like text: recognised lines of words, numbers and
// punctuation with a little private data among them. The cost should grow linearly with the
// length; the goal is at most 200 µs for 2 KB on one core.
//
// Then the whole search of a masking run over the readings of a dense 3840 x 2160 screen
// (about 3000 words, 60 findings), against the rules alone over the same joined text in the
// same run: the goal is at most 1.5 times their time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mask/mask_text.h"
#include "mask/masking_run.h"
#include "mask/rules.h"
#include "medians.h"
#include "ocr_text.h"

namespace {

using bench::ocr_like_text;
using bench::private_items;
using bench::vocabulary;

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

// Lines of recognised words over a 3840 x 2160 screen: 96 lines of 31 words, each word
// 20 pixels high and as wide as its text in a 9-pixel font, every 50th word private.
tessivo::OcrReadings dense_screen() {
  tessivo::OcrReadings readings;
  uint32_t state = 777;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  int words = 0;
  for (int row = 0; row < 96; ++row) {
    tessivo::OcrLine line;
    int32_t x = 4;
    const int32_t y = 4 + row * 22;
    for (int column = 0; column < 31; ++column) {
      const bool secret = ++words % 50 == 0;
      std::string_view piece = secret ? private_items[next() % std::size(private_items)]
                                      : vocabulary[next() % std::size(vocabulary)];
      // A private item with blanks is several recognised words.
      while (!piece.empty()) {
        const std::string_view text = piece.substr(0, piece.find(' '));
        piece.remove_prefix(std::min(piece.size(), text.size() + 1));
        if (!line.text.empty()) line.text += ' ';
        line.text += text;
        const int32_t width = int32_t(text.size()) * 9;
        line.words.push_back({std::string(text), {x, y, x + width, y + 20}});
        x += width + 7;
      }
    }
    readings.main.push_back(std::move(line));
  }
  return readings;
}

const tessivo::OcrReadings& screen() {
  static const tessivo::OcrReadings readings = dense_screen();
  return readings;
}

tessivo::ModelSpans not_downloaded(std::string_view) {
  return {tessivo::ModelSpans::NotDownloaded{}};
}

void BM_FindPrivateRects(benchmark::State& state) {
  std::size_t found = 0;
  for (auto _ : state) {
    const auto findings = tessivo::find_private_rects(screen(), not_downloaded);
    found = findings.rects.size();
    benchmark::DoNotOptimize(findings.report.data());
  }
  state.counters["rects"] = static_cast<double>(found);
  state.counters["words"] =
      static_cast<double>(tessivo::join_ocr_words(screen().main).words.size());
}

void BM_FindPrivateSpansJoined(benchmark::State& state) {
  const std::string text = tessivo::join_ocr_words(screen().main).text;
  std::size_t found = 0;
  for (auto _ : state) {
    const auto spans = tessivo::find_private_spans(text);
    found = spans.size();
    benchmark::DoNotOptimize(spans.data());
  }
  state.counters["spans"] = static_cast<double>(found);
  state.counters["bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_FindPrivateRects)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_FindPrivateSpansJoined)->Unit(benchmark::kMillisecond)->Repetitions(9);

class RunReporter : public tessivo::bench::MedianReporter {
 public:
  void print() const {
    const auto run = medians_.find("BM_FindPrivateRects");
    const auto rules = medians_.find("BM_FindPrivateSpansJoined");
    if (run == medians_.end() || rules == medians_.end() || rules->second <= 0) return;
    std::printf("\nMedians over the dense 3840x2160 screen:\n");
    std::printf("%-44s %8.3f ms\n", "find_private_rects", run->second);
    std::printf("%-44s %8.3f ms\n", "find_private_spans over the joined text", rules->second);
    std::printf("  ratio %.3f (goal: at most 1.5)\n", run->second / rules->second);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of the two runs take turns, so that what else the machine does meanwhile
  // falls on both alike; a flag given on the command line still wins.
  std::vector<char*> args{argv[0]};
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  args.insert(args.end(), argv + 1, argv + argc);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  // Compile the patterns before any timing: that happens once per process.
  benchmark::DoNotOptimize(tessivo::find_private_spans("warm up"));
  RunReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print();
  benchmark::Shutdown();
  return 0;
}

// A chat button's thread work on a 3840x2160 screenshot (the picture encoded, the AI Mode
// script built around it with its texts) against the two steps it cannot do without,
// encode_png and base64_encode of the same picture, measured in the same run. Goal: at most
// 1.05 times the two steps.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "host_support.h"
#include "image/png.h"
#include "query/encoders.h"
#include "query/prepare.h"

namespace {

using namespace tessivo;

const QueryJob& chat_job() {
  static const QueryJob job = [] {
    QueryJob j;
    j.picture = bench::desktop();
    j.button.name = "Ask Google";
    j.button.mode = Mode::chat;
    j.button.prompt = "Who or what is in the picture? Explain.";
    j.request = 1;
    return j;
  }();
  return job;
}

void BM_ChatThreadWork(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    QueryResult result = run_query_job(chat_job());
    const auto* browser = std::get_if<QueryResult::Browser>(&result.value);
    if (!browser) state.SkipWithError("the chat query did not prepare a script");
    size = browser ? browser->script.size() : 0;
    benchmark::DoNotOptimize(result);
  }
  state.counters["bytes"] = double(size);
}

void BM_EncodePngAndBase64(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    auto png = encode_png(chat_job().picture);
    if (!png) state.SkipWithError(png.error().text().c_str());
    std::string text = base64_encode(png ? *png : std::vector<uint8_t>{});
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = double(size);
}

constexpr int repetitions = 9;
BENCHMARK(BM_ChatThreadWork)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(BM_EncodePngAndBase64)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);

}  // namespace

int main(int argc, char** argv) {
  // The two sides' repetitions interleaved, so that the load of a shared machine falls on
  // both alike; a later flag on the command line still wins.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  chat_job();
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ours = reporter.medians.find("BM_ChatThreadWork");
  const auto floor = reporter.medians.find("BM_EncodePngAndBase64");
  if (ours != reporter.medians.end() && floor != reporter.medians.end() && floor->second.ms > 0) {
    std::printf("\nMedians (3840x2160):\n");
    std::printf("%-40s %9.2f ms %11.0f bytes of script\n", "chat thread work", ours->second.ms,
                ours->second.bytes);
    std::printf("%-40s %9.2f ms %11.0f bytes of base64\n", "encode_png + base64_encode",
                floor->second.ms, floor->second.bytes);
    std::printf("  time ratio %.3f (goal at most 1.05)\n", ours->second.ms / floor->second.ms);
  }
  benchmark::Shutdown();
  return 0;
}

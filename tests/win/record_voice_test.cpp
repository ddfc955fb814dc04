// The microphone under Wine: PulseAudio's pipe source, fed a tone through its FIFO at real
// speed, as the default microphone.
// ctest: microphone
// video: stand-in
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "../support/test_support.h"
#include "../support/video_tools.h"
#include "win/base/text.h"
#include "win/voice/voice.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;
using test::run_video_tool;
using test::VideoTool;

const std::string kFifo = std::string(TESSIVO_BINARY_DIR) + "/xdg/microphone.fifo";

std::string pactl(std::vector<std::string> args) {
  return run_video_tool(VideoTool::Pactl, args);
}

// Writes a tone into the FIFO at real speed: 10 ms at a time, the pitch rising by 200 Hz each
// second from 400 Hz.
class Feeder {
 public:
  Feeder() : start_(std::chrono::steady_clock::now()) {
    thread_ = std::thread([this] { run(); });
  }
  ~Feeder() {
    stop_ = true;
    thread_.join();
  }
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  bool opened() const { return opened_; }

 private:
  void run() {
    const HANDLE fifo = CreateFileW(wide(kFifo).c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (fifo == INVALID_HANDLE_VALUE) return;
    opened_ = true;
    uint64_t k = 0;
    std::vector<int16_t> chunk(480);
    while (!stop_) {
      for (auto& s : chunk) {
        const double t = double(k++) / 48000;
        const double pitch = 400 + 200 * std::floor(t);
        s = int16_t(12000 * std::sin(2 * std::numbers::pi * pitch * t));
      }
      DWORD written = 0;
      WriteFile(fifo, chunk.data(), DWORD(chunk.size() * 2), &written, nullptr);
      const auto due = start_ + std::chrono::microseconds(k * 1000000 / 48000);
      std::this_thread::sleep_until(due);
    }
    CloseHandle(fifo);
  }
  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> stop_{false}, opened_{false};
  std::thread thread_;
};

// The pipe source is the default while the test runs; the null source again afterwards.
class PipeMicrophone : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Pactl);
    pactl({"set-default-source", "pipe_source"});
    com_ = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  void TearDown() override {
    pactl({"set-default-source", "null_source"});
    if (SUCCEEDED(com_)) CoUninitialize();
  }
  HRESULT com_ = E_FAIL;
};

TEST_F(PipeMicrophone, MeasureWhatArrives) {
  std::printf("sources: %s\n", pactl({"list", "short", "sources"}).c_str());
  std::printf("info: %s\n", pactl({"info"}).c_str());
  Feeder feeder;
  CoreAudioMicrophone microphone;
  ASSERT_TRUE(microphone.open());
  std::vector<int16_t> samples;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 3s) {
    ASSERT_TRUE(microphone.read(samples));
    Sleep(10);
  }
  int peak = 0;
  for (auto s : samples) peak = std::max(peak, std::abs(int(s)));
  std::printf("fifo opened %d; in 3 s: %zu samples, peak %d\n", int(feeder.opened()),
              samples.size(), peak);
  // Unload the source while the stream is open: what does the stream do?
  std::string modules = pactl({"list", "short", "modules"});
  std::printf("modules: %s\n", modules.c_str());
  std::size_t at = modules.find("module-pipe-source");
  std::string id;
  if (at != std::string::npos) {
    std::size_t line = modules.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    id = modules.substr(line, modules.find('\t', line) - line);
  }
  std::printf("unloading %s: %s\n", id.c_str(), pactl({"unload-module", id}).c_str());
  samples.clear();
  for (int i = 0; i < 100; ++i) {
    auto r = microphone.read(samples);
    if (!r) {
      std::printf("read failed after %d rounds: %s\n", i, r.error().text().c_str());
      break;
    }
    Sleep(10);
  }
  std::printf("after unload: %zu samples\n", samples.size());
  std::printf("sources after: %s\n", pactl({"list", "short", "source-outputs"}).c_str());
  microphone.close();
  // A new open after the unload
  auto again = microphone.open();
  std::printf("open again: %s\n", again ? "ok" : again.error().text().c_str());
  microphone.close();
  pactl({"load-module", "module-pipe-source", "source_name=pipe_source", "file=" + kFifo.substr(2),
         "format=s16le", "rate=48000", "channels=1"});
  std::printf("sources reloaded: %s\n", pactl({"list", "short", "sources"}).c_str());
}

}  // namespace
}  // namespace tessivo::win

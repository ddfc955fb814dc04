// The microphone under Wine: PulseAudio's pipe source, fed a tone through its FIFO at real
// speed, as the default microphone.
// ctest: microphone
// video: stand-in
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "../support/test_support.h"
#include "../support/video_tools.h"
#include "record_events.h"
#include "win/base/text.h"
#include "win/grab/grab.h"
#include "win/voice/voice.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;
using test::run_video_tool;
using test::VideoTool;

const std::string kFifo = std::string(TESSIVO_BINARY_DIR) + "/xdg/microphone.fifo";

std::string pactl(std::vector<std::string> args) { return run_video_tool(VideoTool::Pactl, args); }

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
  std::chrono::steady_clock::time_point start() const { return start_; }
  bool opened() const { return opened_; }

 private:
  void run() {
    const HANDLE fifo =
        CreateFileW(wide(kFifo).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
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

// The pitch of the tone in a stretch of samples, from its zero crossings; 0 for silence.
double pitch_of(const std::vector<int16_t>& samples, double from, double to) {
  const auto first = std::size_t(from * 48000), last = std::size_t(to * 48000);
  if (last > samples.size()) return -1;
  int crossings = 0;
  bool sound = false;
  for (std::size_t i = first + 1; i < last; ++i) {
    sound |= samples[i] != 0;
    crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  }
  return sound ? crossings / (2 * (to - from)) : 0;
}

std::vector<int16_t> samples_in(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Recorded from feed time 1 s: the microphone switched on at 3 s, a pause from 5 s to 7 s and
// the stop at 9 s. The voice holds 2 s of silence, then what was fed from 3 s to 5 s and from
// 7 s to 9 s, each at its recorded time; the mixed video carries the same.
TEST_F(PipeMicrophone, TheVoiceSitsAtTheRecordedTimesAcrossAPauseAndALateMicrophone) {
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffmpeg);
  const auto dir = test::fresh_dir();
  test::RecordingEventWindow events;
  auto shared = std::make_shared<RecordingShared>(false);
  Feeder feeder;
  RecordingJob job{dir / "recording.mp4", shared, {0, 0, 64, 64}, 64, 64, {-200, -200, -100, -100},
                   events.get(),          1};
  ASSERT_TRUE(start_recording_thread(job));
  const auto at = [&](double s) {
    std::this_thread::sleep_until(feeder.start() + std::chrono::microseconds(int64_t(s * 1e6)));
    return std::chrono::steady_clock::now();
  };
  shared->start(at(1));
  at(3);
  shared->microphone_on = true;
  shared->pause(at(5));
  shared->resume(at(7));
  at(9);
  shared->stop = true;
  const auto event = events.wait(30s);
  ASSERT_TRUE(event);
  EXPECT_TRUE(feeder.opened());
  EXPECT_FALSE(event->sound_problem) << *event->sound_problem;
  const auto* recording = std::get_if<Recording>(&event->result);
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->voice, dir / "voice.pcm");
  EXPECT_NEAR(recording->seconds, 6, 0.1);

  const std::vector<int16_t> voice = samples_in(test::read_file(dir / "voice.pcm"));
  EXPECT_NEAR(double(voice.size()) / 48000, 6, 0.2);
  const std::string mixed_path = test::tool_path(dir / "mixed.raw");
  run_video_tool(VideoTool::Ffmpeg,
                 {"-v", "error", "-y", "-i", test::tool_path(recording->path), "-map", "0:a", "-f",
                  "s16le", "-ac", "1", "-ar", "48000", mixed_path});
  const std::vector<int16_t> mixed = samples_in(test::read_file(dir / "mixed.raw"));
  const struct {
    double recorded;  // the middle of a stretch of the voice
    double pitch;     // what was fed then
  } expected[] = {{0.5, 0}, {1.5, 0}, {2.5, 1000}, {3.5, 1200}, {4.5, 1800}, {5.5, 2000}};
  for (const auto& e : expected) {
    EXPECT_NEAR(pitch_of(voice, e.recorded - 0.2, e.recorded + 0.2), e.pitch, 30) << e.recorded;
    EXPECT_NEAR(pitch_of(mixed, e.recorded - 0.2, e.recorded + 0.2), e.pitch, 30) << e.recorded;
  }
}

}  // namespace
}  // namespace tessivo::win

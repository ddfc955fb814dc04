#include "record/microphone.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "record/voice_pcm.h"

namespace tessivo {
namespace {

using namespace std::chrono_literals;
using test::at;

// Bytes kept in memory, with failures on demand.
struct Bytes {
  std::vector<uint8_t> data;
  std::vector<std::size_t> writes;  // the size of each write
  bool fail = false;
};

class MemorySink : public ByteSink {
 public:
  explicit MemorySink(Bytes& bytes) : bytes_(bytes) {}
  Result<void> write(std::span<const uint8_t> b) override {
    if (bytes_.fail) return fail("The disk is full. (os error 112)");
    bytes_.data.insert(bytes_.data.end(), b.begin(), b.end());
    bytes_.writes.push_back(b.size());
    return {};
  }

 private:
  Bytes& bytes_;
};

std::vector<int16_t> samples_of(const Bytes& b) {
  std::vector<int16_t> s(b.data.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = int16_t(uint16_t(b.data[2 * i]) | uint16_t(b.data[2 * i + 1]) << 8);
  }
  return s;
}

TEST(MicrophoneLevel, PeaksInDecibelsFullScaleTo50Below) {
  const struct {
    uint32_t peak, level;
  } cases[] = {{0, 0},       {104, 0},     {105, 2},    {32768, 1000},
               {32767, 999}, {16384, 879}, {3277, 600}, {1036, 399}};
  for (const auto& c : cases) EXPECT_EQ(microphone_level(c.peak), c.level) << c.peak;
}

TEST(VoicePcmWriter, LagAndLeadBeyond50msAreMendedJitterIsLeftAlone) {
  const struct {
    const char* name;
    uint64_t first_target;  // of a first block of 100 samples
    uint64_t second_target;
    uint64_t zeros_between;   // inserted before the second block
    uint64_t second_skipped;  // of the second block's 100 samples
  } cases[] = {
      {"on time", 0, 100, 0, 0},
      {"lag within 2400", 0, 2500, 0, 0},
      {"lag beyond 2400", 0, 2501, 2401, 0},
      {"lead within 2400", 2600, 300, 0, 0},
      {"lead beyond 2400 skips what the file has", 2600, 299, 0, 100},
  };
  for (const auto& c : cases) {
    Bytes bytes;
    VoicePcmWriter writer(std::make_unique<MemorySink>(bytes));
    const std::vector<int16_t> first(100, 1000), second(100, -7);
    ASSERT_TRUE(writer.write_at(c.first_target, first)) << c.name;
    ASSERT_TRUE(writer.write_at(c.second_target, second)) << c.name;
    ASSERT_TRUE(writer.flush()) << c.name;
    const uint64_t lead = c.first_target > 2400 ? c.first_target : 0;
    const uint64_t expected = lead + 100 + c.zeros_between + 100 - c.second_skipped;
    EXPECT_EQ(writer.written(), expected) << c.name;
    const std::vector<int16_t> s = samples_of(bytes);
    ASSERT_EQ(s.size(), expected) << c.name;
    EXPECT_EQ(s[lead], 1000) << c.name;
    if (c.zeros_between > 0) {
      EXPECT_EQ(s[lead + 100], 0) << c.name;
      EXPECT_EQ(s[c.second_target], -7) << c.name;
    }
  }
}

TEST(VoicePcmWriter, WritesGoThroughAnEightKilobyteBufferAndSilenceInSmallPieces) {
  Bytes bytes;
  VoicePcmWriter writer(std::make_unique<MemorySink>(bytes));
  ASSERT_TRUE(writer.write_at(48000, std::vector<int16_t>(10, 5)));  // a second of zeros first
  EXPECT_EQ(bytes.writes, std::vector<std::size_t>(11, 8192));
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(bytes.data.size(), (48000u + 10) * 2);
  EXPECT_EQ(samples_of(bytes)[47999], 0);
  EXPECT_EQ(samples_of(bytes)[48000], 5);
}

TEST(VoicePcmWriter, AFailedWriteLosesItsSoundButNotThePlaceOfTheNext) {
  Bytes bytes;
  VoicePcmWriter writer(std::make_unique<MemorySink>(bytes));
  ASSERT_TRUE(writer.write_at(0, std::vector<int16_t>(4096, 1)));  // one full buffer
  bytes.fail = true;
  const auto failed = writer.write_at(4096, std::vector<int16_t>(4096, 2));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "The disk is full. (os error 112)");
  EXPECT_EQ(writer.written(), 4096u);
  bytes.fail = false;
  ASSERT_TRUE(writer.write_at(12288, std::vector<int16_t>(10, 3)));
  ASSERT_TRUE(writer.flush());
  const auto s = samples_of(bytes);
  ASSERT_EQ(s.size(), 12298u);
  EXPECT_EQ(s[4095], 1);
  EXPECT_EQ(s[4096], 0);
  EXPECT_EQ(s[12288], 3);
}

// A microphone that hands out what the test queued for each round.
class FakeMicrophone : public MicrophonePort {
 public:
  bool is_open() const override { return open_; }
  Result<void> open() override {
    ++opens;
    if (open_error) return std::unexpected(Error::message(*open_error));
    open_ = true;
    return {};
  }
  void close() override { open_ = false; }
  Result<void> read(std::vector<int16_t>& samples) override {
    if (read_error) return std::unexpected(Error::message(*read_error));
    samples.insert(samples.end(), next.begin(), next.end());
    return {};
  }
  std::vector<int16_t> next;
  std::optional<std::string> open_error, read_error;
  int opens = 0;

 private:
  bool open_ = false;
};

class FakeVoiceFile : public VoiceFilePort {
 public:
  Result<std::unique_ptr<ByteSink>> create() override {
    ++creates;
    if (create_error) return std::unexpected(Error::message(*create_error));
    bytes.data.clear();
    exists = true;
    return std::make_unique<MemorySink>(bytes);
  }
  void remove() override { exists = false; }
  Bytes bytes;
  bool exists = false;
  int creates = 0;
  std::optional<std::string> create_error;
};

struct Capture {
  Capture() {
    clock.when(3s, [this] { shared.start(clock.now()); });
  }
  // Rounds every 10 ms up to `until`, each hearing 480 samples of `value` (10 ms' worth).
  void rounds_until(Duration until, int16_t value = 1000) {
    while (clock.now() < at(until)) {
      microphone.next.assign(480, value);
      capture.round();
      clock.advance(10ms);
    }
  }
  bool stop() {
    shared.stop = true;
    EXPECT_FALSE(capture.round());
    return capture.result();
  }
  std::vector<int16_t> samples() const { return samples_of(file.bytes); }

  test::FakeClock clock;
  RecordingShared shared{true};
  FakeMicrophone microphone;
  FakeVoiceFile file;
  MicrophoneCapture capture{shared, microphone, file, [this] { return clock.now(); }};
};

TEST(MicrophoneCapture, SoundLandsAtTheRecordedTimeAndTheCountdownsIsDropped) {
  Capture c;
  c.rounds_until(5s);
  EXPECT_EQ(c.shared.level, 393u);  // 1000 is about -30 dBFS
  EXPECT_TRUE(c.stop());
  const auto s = c.samples();
  // Two seconds recorded, the countdown's three dropped.
  EXPECT_NEAR(double(s.size()), 2 * 48000, 960);
  EXPECT_FALSE(c.microphone.is_open());
  EXPECT_TRUE(c.file.exists);
}

TEST(MicrophoneCapture, SwitchedOnLateTheFileBeginsWithSilence) {
  Capture c;
  c.shared.microphone_on = false;
  c.rounds_until(8s);  // 5 s into the recording
  EXPECT_EQ(c.microphone.opens, 0);
  EXPECT_EQ(c.file.creates, 0);
  c.shared.microphone_on = true;
  c.rounds_until(9s);
  EXPECT_TRUE(c.stop());
  const auto s = c.samples();
  ASSERT_NEAR(double(s.size()), 6 * 48000, 960);
  const auto first_sound = std::find(s.begin(), s.end(), 1000) - s.begin();
  EXPECT_NEAR(double(first_sound), 5 * 48000, 960);
}

TEST(MicrophoneCapture, APauseDropsWhatIsSaidAndLeavesNoSilence) {
  Capture c;
  c.clock.when(5s, [&] { c.shared.pause(c.clock.now()); });
  c.clock.when(15s, [&] { c.shared.resume(c.clock.now()); });
  c.rounds_until(5s, 100);
  c.rounds_until(15s, 2000);  // said during the pause
  c.rounds_until(17s, 300);
  EXPECT_TRUE(c.stop());
  const auto s = c.samples();
  EXPECT_NEAR(double(s.size()), 4 * 48000, 960);
  EXPECT_EQ(std::count(s.begin(), s.end(), 2000), 0);
  EXPECT_EQ(std::count(s.begin(), s.end(), 0), 0);
  EXPECT_EQ(s.back(), 300);
}

TEST(MicrophoneCapture, ProblemsTurnTheMicrophoneOffAndTheRecordingGoesOn) {
  Capture c;
  c.rounds_until(4s);
  c.microphone.read_error = "The device was removed. (0x88890004)";
  c.rounds_until(4010ms);
  EXPECT_FALSE(c.shared.microphone_on);
  EXPECT_EQ(c.shared.level, 0u);
  EXPECT_FALSE(c.microphone.is_open());
  // Switched on again while no device opens: a newer problem replaces the older.
  c.microphone.read_error.reset();
  c.microphone.open_error = "No microphone. (0x80070490)";
  c.shared.microphone_on = true;
  c.rounds_until(4500ms);
  EXPECT_EQ(c.microphone.opens, 2);
  EXPECT_EQ(c.shared.take_microphone_problem(), "No microphone. (0x80070490)");
  EXPECT_EQ(c.shared.take_microphone_problem(), std::nullopt);
  // A new device later: the gap is silence.
  c.microphone.open_error.reset();
  c.shared.microphone_on = true;
  c.rounds_until(6s, 77);
  EXPECT_TRUE(c.stop());
  const auto s = c.samples();
  EXPECT_NEAR(double(s.size()), 3 * 48000, 960);
  EXPECT_EQ(s[48000 + 4800], 0);
  EXPECT_EQ(s.back(), 77);
}

TEST(MicrophoneCapture, AFileThatCannotBeMadeIsReportedAndTriedAgain) {
  Capture c;
  c.file.create_error = "Access is denied. (os error 5)";
  c.rounds_until(3010ms);
  EXPECT_EQ(c.shared.take_microphone_problem(), "Access is denied. (os error 5)");
  EXPECT_FALSE(c.shared.microphone_on);
  c.file.create_error.reset();
  c.shared.microphone_on = true;
  c.rounds_until(4s);
  EXPECT_TRUE(c.stop());
  EXPECT_EQ(c.file.creates, 2);
}

TEST(MicrophoneCapture, WithoutSoundOrWithAFailedFlushNoFileIsLeft) {
  {
    Capture c;
    c.shared.microphone_on = false;
    c.rounds_until(5s);
    EXPECT_FALSE(c.stop());
    EXPECT_FALSE(c.file.exists);
  }
  {
    Capture c;
    c.rounds_until(4s);
    c.file.bytes.fail = true;
    EXPECT_FALSE(c.stop());
    EXPECT_FALSE(c.file.exists);
  }
  {
    Capture c;  // all heard in the countdown
    c.rounds_until(2s);
    EXPECT_FALSE(c.stop());
    EXPECT_FALSE(c.file.exists);
    EXPECT_GT(c.shared.level, 0u);  // the meter moved all the same
  }
}

TEST(MicrophoneCapture, SwitchingOffClosesTheDeviceAndZeroesTheLevel) {
  Capture c;
  c.rounds_until(3100ms);
  ASSERT_TRUE(c.microphone.is_open());
  c.shared.microphone_on = false;
  c.rounds_until(3110ms);
  EXPECT_FALSE(c.microphone.is_open());
  EXPECT_EQ(c.shared.level, 0u);
  EXPECT_FALSE(c.shared.take_microphone_problem());
}

TEST(VoiceTarget, ARoundEndsAtThePresentRecordedTime) {
  EXPECT_EQ(voice_target(1s, 480), 47520u);
  EXPECT_EQ(voice_target(5ms, 480), 0u);
  EXPECT_EQ(voice_target(Duration::zero(), 0), 0u);
  EXPECT_NEAR(double(voice_target(Duration::max(), 0)), 9.223372e9 * 48000, 1e9);
}

}  // namespace
}  // namespace tessivo

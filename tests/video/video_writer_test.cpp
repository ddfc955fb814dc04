// The writer's steps over a recording sink: the stream formats and their order, the packing of
// frame rows, and the sound that accompanies the frames from a voice file.
#include "video/video_writer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/test_support.h"
#include "video/media_formats.h"
#include "video_fakes.h"

namespace tessivo {
namespace {

using test::RecordingSink;
using test::SinkLog;

TEST(VideoFormats, BitRateFollowsTheFrameSizeWithinItsLimits) {
  struct Case {
    uint32_t width, height, rate;
  } cases[] = {
      {1280, 720, 5'529'600},   {2560, 1440, 22'118'400}, {320, 240, 1'000'000},
      {3840, 2160, 40'000'000}, {408, 408, 1'000'000},    {409, 409, 1'003'686},
      {0, 0, 1'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(h264_bit_rate(c.width, c.height), c.rate) << c.width << "x" << c.height;
    EXPECT_EQ(h264_output_format(c.width, c.height).find(FormatKey::AvgBitrate), c.rate);
  }
}

TEST(VideoFormats, TypesListTheirAttributesInTheOrderTheyAreSet) {
  using K = FormatKey;
  const auto video = static_cast<uint64_t>(MediaName::Video);
  const auto audio = static_cast<uint64_t>(MediaName::Audio);
  EXPECT_EQ(h264_output_format(1280, 720).entries,
            (std::vector<FormatEntry>{{K::MajorType, video},
                                      {K::Subtype, uint64_t(MediaName::H264)},
                                      {K::AvgBitrate, 5'529'600},
                                      {K::InterlaceMode, 2},
                                      {K::FrameSize, 1280ull << 32 | 720},
                                      {K::FrameRate, 30ull << 32 | 1},
                                      {K::PixelAspectRatio, 1ull << 32 | 1}}));
  EXPECT_EQ(rgb32_input_format(640, 360).entries,
            (std::vector<FormatEntry>{{K::MajorType, video},
                                      {K::Subtype, uint64_t(MediaName::Rgb32)},
                                      {K::InterlaceMode, 2},
                                      {K::FrameSize, 640ull << 32 | 360},
                                      {K::FrameRate, 30ull << 32 | 1},
                                      {K::PixelAspectRatio, 1ull << 32 | 1},
                                      {K::DefaultStride, 2560}}));
  const std::vector<FormatEntry> audio_head = {
      {K::MajorType, audio},       {K::Subtype, uint64_t(MediaName::Aac)},
      {K::AudioBitsPerSample, 16}, {K::AudioSamplesPerSecond, 48000},
      {K::AudioChannels, 1},       {K::AudioAvgBytesPerSecond, 12000}};
  EXPECT_EQ(aac_output_format().entries, audio_head);
  EXPECT_EQ(pcm_input_format().entries,
            (std::vector<FormatEntry>{{K::MajorType, audio},
                                      {K::Subtype, uint64_t(MediaName::Pcm)},
                                      {K::AudioBitsPerSample, 16},
                                      {K::AudioSamplesPerSecond, 48000},
                                      {K::AudioChannels, 1},
                                      {K::AudioAvgBytesPerSecond, 96000},
                                      {K::AudioBlockAlignment, 2},
                                      {K::AllSamplesIndependent, 1}}));
  EXPECT_EQ(
      reader_output_format(MediaName::Rgb32).entries,
      (std::vector<FormatEntry>{{K::MajorType, video}, {K::Subtype, uint64_t(MediaName::Rgb32)}}));
}

std::vector<uint8_t> numbered(std::size_t n) {
  std::vector<uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

TEST(VideoWriter, PacksRowsTopDownAndLeavesRowsOutsideThePixelsZero) {
  struct Case {
    const char* name;
    std::size_t pixels;
    int64_t stride;
    uint32_t width, height;
    std::vector<bool> rows_copied;
  } cases[] = {
      {"packed", 2 * 3 * 4, 8, 2, 3, {true, true, true}},
      {"wide stride", 20 * 2 + 8, 20, 2, 3, {true, true, true}},
      {"short span: the last row stops early", 20 * 2 + 7, 20, 2, 3, {true, true, false}},
      {"short span: rows missing", 20, 20, 2, 3, {true, false, false}},
      {"negative stride reaches before the span", 64, -16, 2, 3, {true, false, false}},
      {"empty", 0, 8, 2, 2, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> pixels = numbered(c.pixels);
    std::vector<uint8_t> out(std::size_t{c.width} * c.height * 4, 0xCD);
    pack_rows(pixels, c.stride, c.width, c.height, out);
    for (uint32_t r = 0; r < c.height; ++r) {
      for (uint32_t b = 0; b < c.width * 4; ++b) {
        const uint8_t expected =
            c.rows_copied[r] ? pixels[static_cast<std::size_t>(r * c.stride) + b] : 0;
        ASSERT_EQ(out[r * c.width * 4 + b], expected) << "row " << r << " byte " << b;
      }
    }
  }
}

class VoiceFile {
 public:
  // Sample k holds the value k (modulo 2^16), so every byte shows where it came from.
  explicit VoiceFile(std::size_t samples, std::size_t extra_bytes = 0)
      : path(test::fresh_dir() / "voice.pcm") {
    std::string bytes;
    for (std::size_t k = 0; k < samples; ++k) {
      bytes.push_back(static_cast<char>(k & 0xFF));
      bytes.push_back(static_cast<char>((k >> 8) & 0xFF));
    }
    bytes.append(extra_bytes, '\x55');
    test::write_file(path, bytes);
  }
  std::filesystem::path path;
};

uint32_t sample_at(const std::vector<uint8_t>& bytes, std::size_t k) {
  return bytes[2 * k] | bytes[2 * k + 1] << 8;
}

TEST(VideoWriter, OpensItsStreamsInOrderAndWritesPackedFrames) {
  SinkLog log;
  VoiceFile voice(48000);
  auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 2, 2,
                                     VoiceRange{voice.path, 0, 10'000'000});
  ASSERT_TRUE(writer) << writer.error().text();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"add_stream", "set_input 0", "add_stream",
                                                 "set_input 1", "begin"}));
  EXPECT_EQ(log.outputs,
            (std::vector<StreamFormat>{h264_output_format(2, 2), aac_output_format()}));
  EXPECT_EQ(log.inputs, (std::vector<StreamFormat>{rgb32_input_format(2, 2), pcm_input_format()}));

  const std::vector<uint8_t> pixels = numbered(12 * 2);  // stride 12: 4 padding bytes a row
  ASSERT_TRUE(writer->write_frame(pixels, 12, 5, kFrameDuration));
  ASSERT_FALSE(log.samples.empty());
  const SinkLog::Sample& frame = log.samples.front();
  EXPECT_EQ(frame.stream, 0u);
  EXPECT_EQ(frame.time, 5);
  EXPECT_EQ(frame.duration, kFrameDuration);
  std::vector<uint8_t> expected(pixels.begin(), pixels.begin() + 8);
  expected.insert(expected.end(), pixels.begin() + 12, pixels.begin() + 20);
  EXPECT_EQ(frame.bytes, expected);
  ASSERT_TRUE(writer->finish());
  EXPECT_EQ(log.calls.back(), "finalize");
}

TEST(VideoWriter, VoiceStartSeeksToItsSampleAndBeginsAtTimeZero) {
  SinkLog log;
  VoiceFile voice(100'000);
  EXPECT_EQ(voice_byte_offset(15'000'000), 144'000);
  EXPECT_EQ(voice_byte_offset(15'000'001), 144'000);  // the sample at or just before
  auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 1, 1,
                                     VoiceRange{voice.path, 15'000'000, 17'000'000});
  ASSERT_TRUE(writer);
  const std::vector<uint8_t> pixel(4, 9);
  ASSERT_TRUE(writer->write_frame(pixel, 4, 0, kFrameDuration));
  ASSERT_GE(log.samples.size(), 2u);
  const SinkLog::Sample& sound = log.samples[1];
  EXPECT_EQ(sound.stream, 1u);
  EXPECT_EQ(sound.time, 0);
  EXPECT_EQ(sample_at(sound.bytes, 0), 72'000u & 0xFFFF);
}

TEST(VideoWriter, SoundChunksHaveTheirDurationsAndTheLastOddByteIsDropped) {
  EXPECT_EQ(voice_chunk_duration(9600), 1'000'000);
  EXPECT_EQ(voice_chunk_duration(2), 208);
  EXPECT_EQ(voice_chunk_duration(3), 208);

  SinkLog log;
  VoiceFile voice(4800, 3);  // a tenth of a second, then 3 more bytes
  auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 1, 1,
                                     VoiceRange{voice.path, 0, 50'000'000});
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->finish());
  ASSERT_EQ(log.samples.size(), 2u);
  EXPECT_EQ(log.samples[0].bytes.size(), 9600u);
  EXPECT_EQ(log.samples[0].time, 0);
  EXPECT_EQ(log.samples[0].duration, 1'000'000);
  EXPECT_EQ(log.samples[1].bytes, (std::vector<uint8_t>{0x55, 0x55}));
  EXPECT_EQ(log.samples[1].time, 1'000'000);
  EXPECT_EQ(log.samples[1].duration, 208);
  EXPECT_EQ(log.calls.back(), "finalize");
}

TEST(VideoWriter, SoundRunsAtMostAFifthOfASecondAndOneChunkAheadOfTheFrames) {
  SinkLog log;
  VoiceFile voice(48000 * 3);
  auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 1, 1,
                                     VoiceRange{voice.path, 0, 30'000'000});
  ASSERT_TRUE(writer);
  const std::vector<uint8_t> pixel(4, 9);
  for (int64_t k = 0; k < 60; ++k) {
    const int64_t time = k * kFrameDuration;
    const std::size_t before = log.samples.size();
    ASSERT_TRUE(writer->write_frame(pixel, 4, time, kFrameDuration));
    ASSERT_EQ(log.samples[before].stream, 0u) << "the frame comes before its sound";
    int64_t sound_end = 0;
    for (const auto& s : log.samples) {
      if (s.stream == 1) sound_end = s.time + s.duration;
    }
    EXPECT_GE(sound_end, time + kAudioLead) << "frame " << k;
    EXPECT_LE(sound_end, time + kAudioLead + 1'000'000) << "frame " << k;
  }
}

TEST(VideoWriter, AVoiceShorterThanTheVideoEndsWhereTheFileEnds) {
  SinkLog log;
  VoiceFile voice(4800 + 2400);  // 0.15 s
  auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 1, 1,
                                     VoiceRange{voice.path, 0, 100'000'000});
  ASSERT_TRUE(writer);
  const std::vector<uint8_t> pixel(4, 9);
  for (int64_t k = 0; k < 30; ++k)
    ASSERT_TRUE(writer->write_frame(pixel, 4, k * kFrameDuration, 1));
  ASSERT_TRUE(writer->finish());
  std::size_t sound_bytes = 0;
  int frames = 0;
  for (const auto& s : log.samples) {
    if (s.stream == 1) sound_bytes += s.bytes.size();
    frames += s.stream == 0;
  }
  EXPECT_EQ(sound_bytes, 7200u * 2);
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(log.calls.back(), "finalize");
}

TEST(VideoWriter, FailuresEndTheOperationWithTheirErrors) {
  {
    SinkLog log;
    auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 1, 1,
                                       VoiceRange{test::fresh_dir() / "none.pcm", 0, 1});
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error().text(), "0x00000000");  // the empty platform error
    EXPECT_EQ(log.calls.back(), "set_input 1");
  }
  {
    SinkLog log;
    log.fail_call = "begin";
    auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 1, 1, std::nullopt);
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error().text(), "Sink failed (0x80004005)");
  }
  {
    // A failing sound write before the end stops finish() before finalising.
    SinkLog log;
    log.fail_call = "write_sample";
    log.fail_from_sample = 0;
    VoiceFile voice(4800);
    auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 1, 1,
                                       VoiceRange{voice.path, 0, 10'000'000});
    ASSERT_TRUE(writer);
    const std::vector<uint8_t> pixel(4, 9);
    EXPECT_FALSE(writer->write_frame(pixel, 4, 0, 1));
    EXPECT_FALSE(writer->finish());
    EXPECT_NE(log.calls.back(), "finalize");
    EXPECT_FALSE(writer->finish()) << "a spent writer";
  }
}

}  // namespace
}  // namespace tessivo

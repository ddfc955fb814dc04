// A round trip through the writer, the reader and the remux on the stand-in's Matroska files,
// judged from outside by ffprobe and ffmpeg: streams, exact times with a gap between frames,
// byte-exact frames and sound, and the sound written ahead of each frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/test_support.h"
#include "../support/video_standin.h"
#include "../support/video_tools.h"
#include "video/remux.h"
#include "video/video_reader.h"
#include "video/video_writer.h"

namespace tessivo {
namespace {

using test::run_video_tool;
using test::tool_path;
using test::VideoTool;

constexpr uint32_t kWidth = 64, kHeight = 48;

std::vector<uint8_t> frame_pixels(int k) {
  std::vector<uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint8_t>((i * 2654435761u >> 7) + k * 41);
  }
  return pixels;
}

// The frame with every row followed by 16 bytes the writer must leave out.
std::vector<uint8_t> with_padding(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> wide;
  for (uint32_t r = 0; r < kHeight; ++r) {
    wide.insert(wide.end(), packed.begin() + r * kWidth * 4, packed.begin() + (r + 1) * kWidth * 4);
    wide.insert(wide.end(), 16, 0xAB);
  }
  return wide;
}

std::vector<std::vector<std::string>> csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    if (!cells.empty()) rows.push_back(cells);
  }
  return rows;
}

TEST(VideoStandIn, RoundTripsFramesAndSoundThroughFilesOthersRead) {
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffprobe);
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffmpeg);
  const auto dir = test::fresh_dir();
  const auto video = dir / "recording.mp4";
  const std::vector<int64_t> times = {0, 333'333, 666'666, 3'000'000, 3'333'337};

  auto writer = VideoWriter::open(video, kWidth, kHeight, std::nullopt);
  ASSERT_TRUE(writer) << writer.error().text();
  for (std::size_t k = 0; k < times.size(); ++k) {
    const auto wide = with_padding(frame_pixels(int(k)));
    ASSERT_TRUE(writer->write_frame(wide, kWidth * 4 + 16, times[k], kFrameDuration));
  }
  ASSERT_TRUE(writer->finish());
  EXPECT_TRUE(is_matroska_file(video)) << "whatever the extension";

  auto reader = VideoReader::open(video);
  ASSERT_TRUE(reader) << reader.error().text();
  EXPECT_EQ(reader->width(), kWidth);
  EXPECT_EQ(reader->height(), kHeight);
  EXPECT_EQ(reader->output(), MediaName::Rgb32);
  for (std::size_t k = 0; k < times.size(); ++k) {
    auto frame = reader->next_frame();
    ASSERT_TRUE(frame && *frame) << k;
    EXPECT_EQ((*frame)->time, times[k]);
    EXPECT_EQ((*frame)->pixels, frame_pixels(int(k))) << "frame " << k;
  }
  auto end = reader->next_frame();
  ASSERT_TRUE(end);
  EXPECT_FALSE(*end);

  // 1.05 s of sound: ten whole chunks and a short one.
  const auto voice = dir / "voice.pcm";
  std::string pcm;
  for (int k = 0; k < 50'400; ++k) {
    const auto v = static_cast<int16_t>((k * 37) % 20000 - 10000);
    pcm.push_back(static_cast<char>(v & 0xFF));
    pcm.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  test::write_file(voice, pcm);
  const auto mixed = dir / "mixed.mp4";
  auto remuxed = remux_with_voice(video, voice, mixed);
  ASSERT_TRUE(remuxed) << remuxed.error().text();

  const auto streams = nlohmann::json::parse(run_video_tool(
      VideoTool::Ffprobe, {"-v", "error", "-show_entries",
                           "stream=codec_type,codec_name,pix_fmt,width,height,sample_rate,channels,"
                           "time_base",
                           "-of", "json", tool_path(mixed)}));
  ASSERT_EQ(streams["streams"].size(), 2u) << streams.dump();
  const auto& v = streams["streams"][0];
  EXPECT_EQ(v["codec_type"], "video");
  EXPECT_EQ(v["codec_name"], "rawvideo");
  EXPECT_EQ(v["pix_fmt"], "bgra");
  EXPECT_EQ(v["width"], kWidth);
  EXPECT_EQ(v["height"], kHeight);
  EXPECT_EQ(v["time_base"], "1/10000000");
  const auto& a = streams["streams"][1];
  EXPECT_EQ(a["codec_type"], "audio");
  EXPECT_EQ(a["codec_name"], "pcm_s16le");
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], 1);

  // Packets in file order: each frame's sound up to 0.2 s ahead is already there.
  const auto packets = csv(run_video_tool(
      VideoTool::Ffprobe, {"-v", "error", "-show_entries", "packet=stream_index,pts,duration",
                           "-of", "csv=p=0", tool_path(mixed)}));
  std::vector<int64_t> video_times;
  int64_t sound_end = 0, sound_total = 0;
  for (const auto& row : packets) {
    ASSERT_EQ(row.size(), 3u);
    const int64_t pts = std::stoll(row[1]), duration = std::stoll(row[2]);
    if (row[0] == "0") {
      video_times.push_back(pts);
      EXPECT_EQ(duration, kFrameDuration);
      EXPECT_GE(sound_end, std::min<int64_t>(pts + kAudioLead, 10'500'000)) << "frame at " << pts;
    } else {
      EXPECT_EQ(pts, sound_end) << "sound without holes";
      sound_end = pts + duration;
      sound_total += duration;
    }
  }
  EXPECT_EQ(video_times, times);
  EXPECT_EQ(sound_total, 10'000'000 + 500'000);

  const auto raw = dir / "frames.raw";
  run_video_tool(VideoTool::Ffmpeg,
                 {"-v", "error", "-y", "-i", tool_path(mixed), "-map", "0:v", "-fps_mode",
                  "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", tool_path(raw)});
  std::string expected;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const auto p = frame_pixels(int(k));
    expected.append(p.begin(), p.end());
  }
  EXPECT_TRUE(test::read_file(raw) == expected) << "frames differ from what was written";
  const auto sound = dir / "sound.raw";
  run_video_tool(VideoTool::Ffmpeg, {"-v", "error", "-y", "-i", tool_path(mixed), "-map", "0:a",
                                     "-f", "s16le", tool_path(sound)});
  EXPECT_TRUE(test::read_file(sound) == pcm) << "sound differs from voice.pcm";
}

}  // namespace
}  // namespace tessivo

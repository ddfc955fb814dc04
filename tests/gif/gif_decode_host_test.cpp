// The GIFs as two decoders of others see them (ffmpeg and ImageMagick): decoded pictures and
// delays, never their bytes, which a different but equally valid cut could change.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "../support/test_support.h"
#include "../support/video_tools.h"
#include "gif/gif_export.h"
#include "gif_fixtures.h"
#include "video/frame_scale.h"

namespace tessivo {
namespace {

using test::run_video_tool;
using test::tool_path;
using test::VideoTool;

// Every decoded picture of a GIF, 4 bytes a pixel (blue, green, red, alpha).
std::vector<std::string> ffmpeg_frames(const std::filesystem::path& gif, uint32_t w, uint32_t h) {
  const auto raw = gif.parent_path() / (gif.stem().string() + ".ffmpeg.raw");
  run_video_tool(VideoTool::Ffmpeg,
                 {"-v", "error", "-y", "-i", tool_path(gif), "-fps_mode", "passthrough", "-f",
                  "rawvideo", "-pix_fmt", "bgra", tool_path(raw)});
  const std::string bytes = test::read_file(raw);
  const std::size_t size = std::size_t{w} * h * 4;
  std::vector<std::string> frames;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size)
    frames.push_back(bytes.substr(at, size));
  EXPECT_EQ(bytes.size() % size, 0u);
  return frames;
}

std::vector<std::string> magick_frames(const std::filesystem::path& gif, std::size_t count) {
  const auto pattern = gif.parent_path() / (gif.stem().string() + ".magick-%d.bgra");
  run_video_tool(VideoTool::Convert, {tool_path(gif), "-coalesce", "-depth", "8", "+adjoin",
                                      "bgra:" + tool_path(pattern)});
  std::vector<std::string> frames;
  for (std::size_t i = 0; i < count + 1; ++i) {
    const auto file =
        gif.parent_path() / (gif.stem().string() + ".magick-" + std::to_string(i) + ".bgra");
    if (!std::filesystem::exists(file)) break;
    frames.push_back(test::read_file(file));
  }
  return frames;
}

std::vector<int> magick_delays(const std::filesystem::path& gif) {
  std::istringstream in(
      run_video_tool(VideoTool::Convert, {tool_path(gif), "-format", "%T\n", "info:"}));
  std::vector<int> delays;
  for (int d; in >> d;) delays.push_back(d);
  return delays;
}

int ffprobe_duration_hundredths(const std::filesystem::path& gif) {
  std::istringstream in(run_video_tool(
      VideoTool::Ffprobe,
      {"-v", "error", "-show_entries", "packet=duration", "-of", "csv=p=0", tool_path(gif)}));
  int sum = 0;
  for (int d; in >> d;) sum += d;
  return sum;
}

bool same_colours(const std::string& decoded, const std::vector<uint8_t>& source) {
  if (decoded.size() != source.size()) return false;
  for (std::size_t i = 0; i < source.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      if (static_cast<uint8_t>(decoded[i + c]) != source[i + c]) return false;
    }
  }
  return true;
}

void require_tools() {
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffmpeg);
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffprobe);
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Convert);
}

// Moving blocks of test colours over a background: at most 255 colours, and every change of a
// pixel one of 16 or more.
VideoFrame clip_frame(uint32_t k, uint32_t w, uint32_t h) {
  const auto bg = test::test_color(0);
  VideoFrame f = test::solid_frame(k * kFrameDuration, w, h, bg[0], bg[1], bg[2]);
  for (uint32_t b = 0; b < 12; ++b) {
    const auto c = test::test_color(1 + (b * 19 + k) % 254);
    const uint32_t x0 = (b * 37 + k * (b + 1)) % (w - 20), y0 = (b * 23 + k * 2) % (h - 16);
    for (uint32_t y = y0; y < y0 + 16; ++y) {
      for (uint32_t x = x0; x < x0 + 20; ++x) test::set_pixel(f, x, y, c[0], c[1], c[2]);
    }
  }
  return f;
}

TEST(GifDecoders, ShowExactlyTheFramesTakenWithDelaysThatSumToTheRange) {
  require_tools();
  const auto dir = test::fresh_dir();
  constexpr uint32_t kW = 203, kH = 120;
  // Through the command-line tool, frames streamed: frame k at k / 30 s.
  std::string raw;
  std::vector<VideoFrame> frames;
  for (uint32_t k = 0; k < 90; ++k) {
    frames.push_back(clip_frame(k, kW, kH));
    frames.back().time = export_ticks(k / 30.0);  // as the tool times them
    raw.append(frames.back().pixels.begin(), frames.back().pixels.end());
  }
  test::write_file(dir / "clip.raw", raw);
  const auto gif = dir / "clip.gif";
  const std::string tool =
      (std::filesystem::path(TESSIVO_BINARY_DIR) / "tests" / "gif_encode").string();
  const std::string command = "'" + tool + "' '" + (dir / "clip.raw").string() +
                              "' 203 120 30 0 2.5 '" + gif.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char said[512] = {};
  const std::size_t n = std::fread(said, 1, sizeof said - 1, pipe);
  EXPECT_EQ(pclose(pipe), 0) << std::string(said, n);
  EXPECT_EQ(n, 0u) << "gif_encode prints only errors: " << said;

  // The frames the export takes: 15 a second in [0, 2.5 s), each frame's own time.
  std::vector<const VideoFrame*> taken;
  int64_t instant = 0;
  for (const VideoFrame& f : frames) {
    if (f.time < instant) continue;
    if (f.time >= 25'000'000) break;
    taken.push_back(&f);
    while (instant <= f.time) instant += 666'666;
  }
  ASSERT_EQ(taken.size(), 38u);

  const auto decoded = ffmpeg_frames(gif, kW, kH);
  ASSERT_EQ(decoded.size(), taken.size());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_TRUE(same_colours(decoded[i], taken[i]->pixels)) << "ffmpeg, frame " << i;
  }
  const auto magick = magick_frames(gif, taken.size());
  ASSERT_EQ(magick.size(), taken.size());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_TRUE(same_colours(magick[i], taken[i]->pixels)) << "ImageMagick, frame " << i;
  }
  const auto delays = magick_delays(gif);
  ASSERT_EQ(delays.size(), taken.size());
  int sum = 0;
  for (std::size_t i = 0; i < delays.size(); ++i) {
    const int64_t next = i + 1 < taken.size() ? taken[i + 1]->time : 25'000'000;
    EXPECT_EQ(delays[i], next / 100'000 - taken[i]->time / 100'000) << i;
    sum += delays[i];
  }
  EXPECT_EQ(sum, 250);
  EXPECT_EQ(ffprobe_duration_hundredths(gif), 250);
}

std::vector<uint8_t> encode_to_file(std::vector<VideoFrame> frames, uint32_t w, uint32_t h,
                                    const std::filesystem::path& file) {
  test::FrameList source;
  source.frames = std::move(frames);
  test::MemoryOutput out;
  const ExportOutcome outcome = encode_gif(source, w, h, out, 0, 100'000'000, {});
  EXPECT_TRUE(std::holds_alternative<ExportSize>(outcome));
  test::write_file(file, std::string(out.bytes().begin(), out.bytes().end()));
  return out.bytes();
}

TEST(GifDecoders, ReadRandomPixelsOf255ColoursExactly) {
  require_tools();
  const auto dir = test::fresh_dir();
  constexpr uint32_t kW = 997, kH = 301;  // odd sides; hundreds of clear codes and blocks
  std::mt19937 rng(11);
  std::vector<VideoFrame> frames;
  VideoFrame f = test::solid_frame(0, kW, kH, 0, 0, 0);
  for (uint32_t y = 0; y < kH; ++y) {
    for (uint32_t x = 0; x < kW; ++x) {
      const auto c = test::test_color(rng() % 255);
      test::set_pixel(f, x, y, c[0], c[1], c[2]);
    }
  }
  frames.push_back(f);
  VideoFrame g = f;  // then a random rectangle of it changes
  g.time = 700'000;
  for (uint32_t y = 40; y < 250; ++y) {
    for (uint32_t x = 100; x < 900; ++x) {
      if (rng() % 3 == 0) continue;
      const auto c = test::test_color(255 + rng() % 255);
      test::set_pixel(g, x, y, c[0], c[1], c[2]);
    }
  }
  frames.push_back(g);
  encode_to_file(frames, kW, kH, dir / "random.gif");
  const auto decoded = ffmpeg_frames(dir / "random.gif", kW, kH);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_TRUE(same_colours(decoded[0], f.pixels));
  EXPECT_TRUE(same_colours(decoded[1], g.pixels));
  const auto magick = magick_frames(dir / "random.gif", 2);
  ASSERT_EQ(magick.size(), 2u);
  EXPECT_TRUE(same_colours(magick[0], f.pixels));
  EXPECT_TRUE(same_colours(magick[1], g.pixels));
}

TEST(GifDecoders, SeeAFrameOfAnotherSizeScaledAndAWideSourceAt1000) {
  require_tools();
  const auto dir = test::fresh_dir();
  std::vector<VideoFrame> frames;
  // A first picture that every pixel of the second differs from, so that all of it is drawn.
  const auto first = test::test_color(300);
  frames.push_back(test::solid_frame(0, 1920, 1080, first[0], first[1], first[2]));
  VideoFrame small = clip_frame(5, 960, 540);  // after a type change: scaled up from its size
  small.time = 700'000;
  frames.push_back(small);
  encode_to_file(frames, 1920, 1080, dir / "sizes.gif");
  const auto probe =
      run_video_tool(VideoTool::Ffprobe, {"-v", "error", "-show_entries", "stream=width,height",
                                          "-of", "csv=p=0", tool_path(dir / "sizes.gif")});
  EXPECT_EQ(probe, "1000,562\n");
  const auto decoded = ffmpeg_frames(dir / "sizes.gif", 1000, 562);
  ASSERT_EQ(decoded.size(), 2u);
  const std::vector<uint8_t> expected = scale_frame(small.pixels, 960, 540, 1000, 562);
  EXPECT_TRUE(same_colours(decoded[1], expected));
}

}  // namespace
}  // namespace tessivo

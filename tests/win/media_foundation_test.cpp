// Video files on the real Media Foundation of this Wine: its entry points, the media types as
// it stores them, the missing MP4 sink, the source reader on H.264 files that ffmpeg makes for
// the test (without B-frames, whose edit list Wine's reader ignores), and the export roads.
#include "win/video/media_foundation.h"

#include <gtest/gtest.h>
#include <mfapi.h>
#include <mfidl.h>
#include <propvarutil.h>
#include <windows.h>
#include <wrl/client.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/test_support.h"
#include "../support/video_tools.h"
#include "export_messages.h"
#include "video/video_reader.h"
#include "video/video_writer.h"
#include "win/video/media_foundation_io.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;
using test::run_video_tool;
using test::tool_path;
using test::VideoTool;
namespace fs = std::filesystem;

class MediaFoundationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffmpeg);
    TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffprobe);
    com_ = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    dir_ = test::fresh_dir();
  }
  void TearDown() override {
    if (SUCCEEDED(com_)) CoUninitialize();
  }

  // An H.264 file made by ffmpeg for this test: testsrc2, which moves and has colour bars.
  fs::path make(const char* name, const char* size, const char* seconds) {
    const fs::path file = dir_ / name;
    run_video_tool(VideoTool::Ffmpeg,
                   {"-v", "error", "-y", "-f", "lavfi", "-i",
                    std::string("testsrc2=size=") + size + ":rate=30", "-t", seconds, "-c:v",
                    "libx264", "-bf", "0", "-pix_fmt", "yuv420p", tool_path(file)});
    EXPECT_TRUE(fs::exists(file)) << name;
    return file;
  }

  HRESULT com_ = E_FAIL;
  fs::path dir_;
};

TEST_F(MediaFoundationTest, LoadsAllSixEntryPointsOnce) {
  const MediaFoundation* table = load_media_foundation();
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->create_attributes, nullptr);
  EXPECT_NE(table->create_media_type, nullptr);
  EXPECT_NE(table->create_memory_buffer, nullptr);
  EXPECT_NE(table->create_sample, nullptr);
  EXPECT_NE(table->create_sink_writer_from_url, nullptr);
  EXPECT_NE(table->create_source_reader_from_url, nullptr);
  EXPECT_EQ(load_media_foundation(), table);
  EXPECT_EQ(media_foundation_hooks::library_requests(), 2u);
}

struct Expected {
  const GUID* key;
  VARTYPE type;
  uint64_t value;    // for numbers
  const GUID* guid;  // for GUIDs
};

void expect_type(const StreamFormat& format, const std::vector<Expected>& expected) {
  auto type = make_media_type(*load_media_foundation(), format);
  ASSERT_TRUE(type) << type.error().text();
  UINT32 count = 0;
  ASSERT_EQ((*type)->GetCount(&count), S_OK);
  ASSERT_EQ(count, expected.size());
  for (UINT32 i = 0; i < count; ++i) {
    GUID key{};
    PROPVARIANT value;
    PropVariantInit(&value);
    ASSERT_EQ((*type)->GetItemByIndex(i, &key, &value), S_OK);
    EXPECT_TRUE(IsEqualGUID(key, *expected[i].key)) << "attribute " << i;
    EXPECT_EQ(value.vt, expected[i].type) << "attribute " << i;
    if (value.vt == VT_UI4) EXPECT_EQ(value.ulVal, expected[i].value) << "attribute " << i;
    if (value.vt == VT_UI8) EXPECT_EQ(value.uhVal.QuadPart, expected[i].value) << "attribute " << i;
    if (value.vt == VT_CLSID) EXPECT_TRUE(IsEqualGUID(*value.puuid, *expected[i].guid)) << i;
    PropVariantClear(&value);
  }
}

TEST_F(MediaFoundationTest, MediaTypesHoldTheirAttributesInOrder) {
  ASSERT_NE(load_media_foundation(), nullptr);
  const auto guid = [](const GUID& key, const GUID& value) {
    return Expected{&key, VT_CLSID, 0, &value};
  };
  const auto u32 = [](const GUID& key, uint64_t value) {
    return Expected{&key, VT_UI4, value, nullptr};
  };
  const auto u64 = [](const GUID& key, uint64_t value) {
    return Expected{&key, VT_UI8, value, nullptr};
  };
  expect_type(h264_output_format(1280, 720),
              {guid(MF_MT_MAJOR_TYPE, MFMediaType_Video), guid(MF_MT_SUBTYPE, MFVideoFormat_H264),
               u32(MF_MT_AVG_BITRATE, 5'529'600), u32(MF_MT_INTERLACE_MODE, 2),
               u64(MF_MT_FRAME_SIZE, 1280ull << 32 | 720), u64(MF_MT_FRAME_RATE, 30ull << 32 | 1),
               u64(MF_MT_PIXEL_ASPECT_RATIO, 1ull << 32 | 1)});
  expect_type(h264_output_format(320, 240),
              {guid(MF_MT_MAJOR_TYPE, MFMediaType_Video), guid(MF_MT_SUBTYPE, MFVideoFormat_H264),
               u32(MF_MT_AVG_BITRATE, 1'000'000), u32(MF_MT_INTERLACE_MODE, 2),
               u64(MF_MT_FRAME_SIZE, 320ull << 32 | 240), u64(MF_MT_FRAME_RATE, 30ull << 32 | 1),
               u64(MF_MT_PIXEL_ASPECT_RATIO, 1ull << 32 | 1)});
  expect_type(rgb32_input_format(3840, 2160),
              {guid(MF_MT_MAJOR_TYPE, MFMediaType_Video), guid(MF_MT_SUBTYPE, MFVideoFormat_RGB32),
               u32(MF_MT_INTERLACE_MODE, 2), u64(MF_MT_FRAME_SIZE, 3840ull << 32 | 2160),
               u64(MF_MT_FRAME_RATE, 30ull << 32 | 1),
               u64(MF_MT_PIXEL_ASPECT_RATIO, 1ull << 32 | 1), u32(MF_MT_DEFAULT_STRIDE, 3840 * 4)});
  expect_type(aac_output_format(),
              {guid(MF_MT_MAJOR_TYPE, MFMediaType_Audio), guid(MF_MT_SUBTYPE, MFAudioFormat_AAC),
               u32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16), u32(MF_MT_AUDIO_SAMPLES_PER_SECOND, 48000),
               u32(MF_MT_AUDIO_NUM_CHANNELS, 1), u32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 12000)});
  expect_type(pcm_input_format(),
              {guid(MF_MT_MAJOR_TYPE, MFMediaType_Audio), guid(MF_MT_SUBTYPE, MFAudioFormat_PCM),
               u32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16), u32(MF_MT_AUDIO_SAMPLES_PER_SECOND, 48000),
               u32(MF_MT_AUDIO_NUM_CHANNELS, 1), u32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 96000),
               u32(MF_MT_AUDIO_BLOCK_ALIGNMENT, 2), u32(MF_MT_ALL_SAMPLES_INDEPENDENT, 1)});
  expect_type(reader_output_format(MediaName::Rgb32), {guid(MF_MT_MAJOR_TYPE, MFMediaType_Video),
                                                       guid(MF_MT_SUBTYPE, MFVideoFormat_RGB32)});
}

TEST_F(MediaFoundationTest, WritingAnMp4FailsWithoutASinkAndLeavesNoFile) {
  const fs::path out = dir_ / "recording.mp4";
  auto writer = VideoWriter::open(out, 64, 64, std::nullopt);
  ASSERT_FALSE(writer);
  const std::string text = writer.error().text();
  EXPECT_TRUE(text.ends_with("(0x80070057)")) << text;
  EXPECT_FALSE(fs::exists(out));
}

struct Probe {
  uint32_t width = 0, height = 0;
  std::vector<int64_t> times;  // in 100 ns
};

Probe probe(const fs::path& file) {
  const auto json = nlohmann::json::parse(run_video_tool(
      VideoTool::Ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                           "stream=width,height,time_base:frame=best_effort_timestamp", "-of",
                           "json", tool_path(file)}));
  Probe p;
  const auto& stream = json["streams"][0];
  p.width = stream["width"];
  p.height = stream["height"];
  const std::string base = stream["time_base"];
  const int64_t num = std::stoll(base.substr(0, base.find('/')));
  const int64_t den = std::stoll(base.substr(base.find('/') + 1));
  for (const auto& frame : json["frames"]) {
    const int64_t pts = frame["best_effort_timestamp"];
    p.times.push_back(static_cast<int64_t>(std::llround(double(pts) * num * 1e7 / double(den))));
  }
  return p;
}

TEST_F(MediaFoundationTest, ReadsH264FilesAsFfmpegDecodesThem) {
  const struct {
    const char *name, *size, *seconds;
  } files[] = {{"small.mp4", "320x240", "1"},
               {"hd.mp4", "1280x720", "0.5"},
               {"full.mp4", "1920x1080", "0.3"}};
  for (const auto& f : files) {
    const char* name = f.name;
    SCOPED_TRACE(name);
    const fs::path source = make(f.name, f.size, f.seconds);
    const Probe expected = probe(source);
    ASSERT_FALSE(expected.times.empty());
    auto reader = VideoReader::open(source);
    ASSERT_TRUE(reader) << reader.error().text();
    // Wine's reader gives no RGB32 (MF_E_TOPO_CODEC_NOT_FOUND): frames come as NV12 here.
    EXPECT_EQ(reader->output(), MediaName::Nv12);
    std::printf("[ %s: %ux%u of %ux%u rows, stride %d, output %s ]\n", name, reader->width(),
                reader->height(), reader->width(), reader->frame_height(), reader->stride(),
                reader->output() == MediaName::Rgb32  ? "RGB32"
                : reader->output() == MediaName::Nv12 ? "NV12"
                                                      : "I420");
    EXPECT_EQ(reader->width(), expected.width);
    EXPECT_EQ(reader->height(), expected.height);

    const fs::path raw = dir_ / "decoded.raw";
    run_video_tool(VideoTool::Ffmpeg,
                   {"-v", "error", "-y", "-i", tool_path(source), "-fps_mode", "passthrough", "-f",
                    "rawvideo", "-pix_fmt", "bgra", tool_path(raw)});
    const std::string decoded = test::read_file(raw);
    const std::size_t frame_bytes = std::size_t{expected.width} * expected.height * 4;
    std::vector<int64_t> times;
    double largest_mean = 0;
    for (std::size_t k = 0;; ++k) {
      auto frame = reader->next_frame();
      ASSERT_TRUE(frame) << frame.error().text();
      if (!*frame) break;
      times.push_back((*frame)->time);
      ASSERT_EQ((*frame)->pixels.size(), frame_bytes);
      ASSERT_GE(decoded.size(), (k + 1) * frame_bytes);
      uint64_t difference = 0;
      for (std::size_t i = 0; i < frame_bytes; i += 4) {
        for (int c = 0; c < 3; ++c) {
          difference += std::abs(int((*frame)->pixels[i + c]) -
                                 int(uint8_t(decoded[k * frame_bytes + i + c])));
        }
      }
      const double mean = double(difference) / (frame_bytes / 4 * 3);
      EXPECT_LT(mean, 2.0) << "frame " << k;
      largest_mean = std::max(largest_mean, mean);
    }
    std::printf("[ %s: %zu frames, the largest mean difference from ffmpeg's %.2f ]\n", name,
                times.size(), largest_mean);
    ASSERT_EQ(times.size(), expected.times.size());
    for (std::size_t k = 0; k < times.size(); ++k) {
      EXPECT_NEAR(times[k], expected.times[k], 1) << "frame " << k;
    }
  }
}

TEST_F(MediaFoundationTest, ExportRoadsOnAnH264Recording) {
  test::ExportWindow window;
  const fs::path& dir = dir_;
  const fs::path source = make("recording.mp4", "1280x720", "1");
  {
    SCOPED_TRACE("GIF");
    const auto reports = window.run(window.job(source, dir / "1.gif", false, 0, 1, true));
    const auto* done = test::done_of(reports);
    ASSERT_NE(done, nullptr) << (test::failed_of(reports) ? test::failed_of(reports)->text : "");
    EXPECT_EQ(done->file.width, 1000u);
    EXPECT_EQ(done->file.height, 562u);
    EXPECT_FALSE(done->file.video);
    EXPECT_EQ(done->file.bytes, fs::file_size(dir / "1.gif"));
    EXPECT_EQ(reports.progress.size(), 15u);
    const std::string info = run_video_tool(
        VideoTool::Ffprobe, {"-v", "error", "-show_entries", "stream=codec_name,width,height",
                             "-of", "csv=p=0", tool_path(dir / "1.gif")});
    EXPECT_EQ(info, "gif,1000,562\n");
  }
  {
    SCOPED_TRACE("whole MP4");
    const auto reports = window.run(window.job(source, dir / "2.mp4", true, 0.02, 1, true));
    const auto* done = test::done_of(reports);
    ASSERT_NE(done, nullptr) << (test::failed_of(reports) ? test::failed_of(reports)->text : "");
    EXPECT_EQ(done->file.width, 1280u);
    EXPECT_EQ(done->file.height, 720u);
    EXPECT_TRUE(done->file.video);
    EXPECT_TRUE(reports.progress.empty());
    EXPECT_TRUE(test::read_file(dir / "2.mp4") == test::read_file(source));
  }
  {
    SCOPED_TRACE("trimmed MP4");
    const auto reports = window.run(window.job(source, dir / "3.mp4", true, 0.2, 0.6, false));
    const auto* failed = test::failed_of(reports);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->text.ends_with("(0x80070057)")) << failed->text;  // no MP4 sink in Wine
    EXPECT_FALSE(fs::exists(dir / "3.mp4"));
  }
  {
    SCOPED_TRACE("replaced by a newer export");
    ExportJob job = window.job(source, dir / "4.gif", false, 0, 1, true);
    job.generation->store(2);
    const auto reports = window.run(std::move(job));
    EXPECT_TRUE(test::cancelled(reports));
    EXPECT_EQ(reports.done_number, 1u);
    EXPECT_FALSE(fs::exists(dir / "4.gif"));
  }
}

}  // namespace
}  // namespace tessivo::win

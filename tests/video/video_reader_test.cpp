// The reader's steps over a scripted source: the output type it asks for, the visible rows it
// copies out of decoded buffers of every layout, its 4:2:0 conversion, and the stream's end,
// gaps and type changes.
#include "video/video_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "video/yuv.h"
#include "video_fakes.h"

namespace tessivo {
namespace {

using test::rgb32;
using test::ScriptedSource;
using test::ScriptStep;

// Pixel (x, row) of a buffer holds x, row, 0x77, 0x88: row is the buffer's own row.
std::vector<uint8_t> labelled(uint32_t width, uint32_t rows, uint32_t stride) {
  std::vector<uint8_t> bytes(std::size_t{stride} * rows, 0xEE);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &bytes[std::size_t{r} * stride + x * 4];
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(r), p[2] = 0x77, p[3] = 0x88;
    }
  }
  return bytes;
}

Result<VideoReader> reader_on(SourceFormat format, std::deque<ScriptStep> script,
                              std::vector<MediaName> accepted = {MediaName::Rgb32},
                              std::vector<MediaName>* asked = nullptr) {
  auto source = std::make_unique<ScriptedSource>(format, std::move(accepted), std::move(script));
  source->asked = asked;
  return VideoReader::open_on(std::move(source));
}

// The buffer row each visible row came from, or -1 for a zero row.
std::vector<int> source_rows(const VideoFrame& frame) {
  std::vector<int> rows;
  for (uint32_t r = 0; r < frame.height; ++r) {
    const uint8_t* p = &frame.pixels[std::size_t{r} * frame.width * 4];
    const bool zero = std::all_of(p, p + frame.width * 4, [](uint8_t b) { return b == 0; });
    rows.push_back(zero ? -1 : p[1]);
  }
  return rows;
}

TEST(VideoReader, CopiesTheVisibleRowsOfEveryBufferLayout) {
  struct Case {
    const char* name;
    SourceFormat format;
    std::size_t buffer_rows;
    std::size_t buffer_cut;  // bytes dropped from the end
    uint32_t width, height;
    std::vector<int> rows;
  };
  SourceFormat padded = rgb32(4, 8);
  padded.aperture = SourceFormat::Area{4, 6};  // a decoder's padding rows below the picture
  SourceFormat bottom_up = rgb32(4, 3);
  bottom_up.default_stride = -16;
  SourceFormat wide = rgb32(4, 3);
  wide.default_stride = 24;
  SourceFormat tall = rgb32(4, 3);
  tall.default_stride = -16;
  tall.aperture = SourceFormat::Area{4, 5};
  const Case cases[] = {
      {"top-down", rgb32(4, 3), 3, 0, 4, 3, {0, 1, 2}},
      {"padded frame with a smaller aperture", padded, 8, 0, 4, 6, {0, 1, 2, 3, 4, 5}},
      {"bottom-up frame", bottom_up, 3, 0, 4, 3, {2, 1, 0}},
      {"wide stride", wide, 3, 0, 4, 3, {0, 1, 2}},
      {"short buffer: rows past its end stay zero", rgb32(4, 3), 3, 1, 4, 3, {0, 1, -1}},
      {"aperture taller than a bottom-up frame", tall, 3, 0, 4, 5, {2, 1, 0, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t stride = c.format.default_stride
                                ? static_cast<uint32_t>(std::abs(*c.format.default_stride))
                                : c.format.frame_width * 4;
    std::vector<uint8_t> buffer = labelled(c.format.frame_width, c.buffer_rows, stride);
    buffer.resize(buffer.size() - c.buffer_cut);
    auto reader = reader_on(c.format, {ScriptStep{0, 7, buffer}});
    ASSERT_TRUE(reader) << reader.error().text();
    EXPECT_EQ(reader->width(), c.width);
    EXPECT_EQ(reader->height(), c.height);
    auto frame = reader->next_frame();
    ASSERT_TRUE(frame && *frame);
    EXPECT_EQ((*frame)->time, 7);
    EXPECT_EQ((*frame)->pixels.size(), std::size_t{c.width} * 4 * c.height);
    EXPECT_EQ(source_rows(**frame), c.rows);
  }
}

TEST(VideoReader, AFullHdStreamPaddedTo1088RowsGivesItsVisible1080) {
  SourceFormat format = rgb32(1920, 1088);
  format.aperture = SourceFormat::Area{1920, 1080};
  std::vector<uint8_t> buffer(std::size_t{1920} * 4 * 1088, 0x40);
  std::fill(buffer.begin() + std::size_t{1920} * 4 * 1080, buffer.end(), 0xFF);  // the padding
  auto reader = reader_on(format, {ScriptStep{0, 0, buffer}});
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->width(), 1920u);
  EXPECT_EQ(reader->height(), 1080u);
  EXPECT_EQ(reader->frame_height(), 1088u);
  auto frame = reader->next_frame();
  ASSERT_TRUE(frame && *frame);
  ASSERT_EQ((*frame)->pixels.size(), std::size_t{1920} * 4 * 1080);
  EXPECT_TRUE(std::all_of((*frame)->pixels.begin(), (*frame)->pixels.end(),
                          [](uint8_t b) { return b == 0x40; }));
}

TEST(VideoReader, AsksForRgb32ThenNv12ThenI420) {
  struct Case {
    std::vector<MediaName> accepted;
    std::vector<MediaName> asked;
    bool opens;
  } cases[] = {
      {{MediaName::Rgb32, MediaName::Nv12}, {MediaName::Rgb32}, true},
      {{MediaName::Nv12, MediaName::I420}, {MediaName::Rgb32, MediaName::Nv12}, true},
      {{MediaName::I420}, {MediaName::Rgb32, MediaName::Nv12, MediaName::I420}, true},
      {{}, {MediaName::Rgb32, MediaName::Nv12, MediaName::I420}, false},
  };
  for (const Case& c : cases) {
    std::vector<MediaName> asked;
    auto reader = reader_on(rgb32(2, 2), {}, c.accepted, &asked);
    EXPECT_EQ(asked, c.asked);
    ASSERT_EQ(reader.has_value(), c.opens);
    if (reader) {
      EXPECT_EQ(reader->output(), c.asked.back());
    } else {
      EXPECT_EQ(reader.error().text(), "Scripted (0xC00D5212)");  // the RGB32 request's error
    }
  }
}

TEST(VideoReader, AVisibleSideOfZeroIsAnInvalidMediaType) {
  for (SourceFormat format : {rgb32(0, 4), rgb32(4, 0)}) {
    auto reader = reader_on(format, {});
    ASSERT_FALSE(reader);
    EXPECT_EQ(reader.error().text(), "Scripted (0xC00D36B4)");
  }
  SourceFormat empty_aperture = rgb32(4, 4);
  empty_aperture.aperture = SourceFormat::Area{4, 0};
  EXPECT_FALSE(reader_on(empty_aperture, {}));
  // And when a type change brings one in the middle of the stream.
  auto reader =
      reader_on(rgb32(2, 2), {ScriptStep{kMediaTypeChanged, 0, std::nullopt, rgb32(0, 2)}});
  ASSERT_TRUE(reader);
  auto frame = reader->next_frame();
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().text(), "Scripted (0xC00D36B4)");
}

TEST(VideoReader, FollowsTypeChangesGapsTheEndAndFailures) {
  std::deque<ScriptStep> script;
  script.push_back({0, 10, labelled(2, 2, 8)});
  script.push_back({0, 20, std::nullopt});  // a gap
  script.push_back({kMediaTypeChanged, 30, labelled(3, 1, 12), rgb32(3, 1)});
  script.push_back({0, 0, std::nullopt, std::nullopt, true});
  auto reader = reader_on(rgb32(2, 2), std::move(script));
  ASSERT_TRUE(reader);
  auto first = reader->next_frame();
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(((*first)->width), 2u);
  auto second = reader->next_frame();
  ASSERT_TRUE(second && *second);
  EXPECT_EQ((*second)->time, 30);
  EXPECT_EQ((*second)->width, 3u);
  EXPECT_EQ((*second)->height, 1u);
  EXPECT_EQ((*second)->pixels.size(), 12u);
  auto failed = reader->next_frame();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "Scripted (0x80004005)");
  auto end = reader->next_frame();
  ASSERT_TRUE(end);
  EXPECT_FALSE(*end);
}

// A 2 x 2 block of one luma value and one chroma pair in each layout.
struct Yuv {
  uint8_t y, u, v;
};

TEST(VideoReader, ConvertsNv12AndI420ByTheirMatrixAndRange) {
  struct Case {
    const char* name;
    Yuv in;
    std::optional<uint32_t> matrix, range;
    uint8_t b, g, r;  // computed by hand from the standard's equations, rounded
  } cases[] = {
      {"601 limited black", {16, 128, 128}, std::nullopt, std::nullopt, 0, 0, 0},
      {"601 limited white", {235, 128, 128}, 2, 2, 255, 255, 255},
      {"601 limited grey", {126, 128, 128}, std::nullopt, std::nullopt, 128, 128, 128},
      {"601 limited red", {81, 90, 240}, std::nullopt, std::nullopt, 0, 0, 254},
      {"601 limited green", {145, 54, 34}, std::nullopt, std::nullopt, 1, 255, 0},
      {"601 limited blue", {41, 240, 110}, std::nullopt, std::nullopt, 255, 0, 0},
      {"709 limited", {81, 90, 240}, 1, std::nullopt, 0, 24, 255},
      {"709 limited", {145, 54, 34}, 1, 2, 0, 216, 0},
      {"601 full range", {81, 90, 240}, 2, 1, 14, 14, 238},
      {"601 full range", {16, 128, 128}, std::nullopt, 1, 16, 16, 16},
  };
  for (const Case& c : cases) {
    for (MediaName layout : {MediaName::Nv12, MediaName::I420}) {
      SCOPED_TRACE(std::string(c.name) + (layout == MediaName::Nv12 ? " NV12" : " I420"));
      SourceFormat format;
      format.subtype = layout;
      format.frame_width = 2;
      format.frame_height = 2;
      format.yuv_matrix = c.matrix;
      format.nominal_range = c.range;
      std::vector<uint8_t> buffer = {c.in.y, c.in.y, c.in.y, c.in.y, c.in.u, c.in.v};
      auto reader = reader_on(format, {ScriptStep{0, 0, buffer}}, {layout});
      ASSERT_TRUE(reader) << reader.error().text();
      EXPECT_EQ(reader->stride(), 2);
      auto frame = reader->next_frame();
      ASSERT_TRUE(frame && *frame);
      for (int p = 0; p < 4; ++p) {
        const uint8_t* px = &(*frame)->pixels[p * 4];
        EXPECT_NEAR(px[0], c.b, 1);
        EXPECT_NEAR(px[1], c.g, 1);
        EXPECT_NEAR(px[2], c.r, 1);
      }
    }
  }
}

TEST(VideoReader, Nv12ChromaBelongsToEachTwoByTwoBlockOfAPaddedFrame) {
  // 4 x 2 visible of a 4 x 4 frame with stride 6: two chroma blocks side by side.
  SourceFormat format;
  format.subtype = MediaName::Nv12;
  format.frame_width = 4;
  format.frame_height = 4;
  format.default_stride = 6;
  format.aperture = SourceFormat::Area{4, 2};
  std::vector<uint8_t> buffer(6 * 4 + 6 * 2, 0);
  for (int r = 0; r < 4; ++r) {
    for (int x = 0; x < 4; ++x) buffer[r * 6 + x] = 126;
  }
  // Left block blue-ish, right block red-ish.
  buffer[24 + 0] = 240, buffer[24 + 1] = 128, buffer[24 + 2] = 128, buffer[24 + 3] = 240;
  auto reader = reader_on(format, {ScriptStep{0, 0, buffer}}, {MediaName::Nv12});
  ASSERT_TRUE(reader);
  auto frame = reader->next_frame();
  ASSERT_TRUE(frame && *frame);
  const std::vector<uint8_t>& px = (*frame)->pixels;
  ASSERT_EQ(px.size(), 4u * 2 * 4);
  for (int r = 0; r < 2; ++r) {
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = &px[(r * 4 + x) * 4];
      if (x < 2) {
        EXPECT_GT(p[0], 200) << "blue at " << x << "," << r;
        EXPECT_GT(p[0], p[2] + 60);
      } else {
        EXPECT_GT(p[2], 200) << "red at " << x << "," << r;
        EXPECT_GT(p[2], p[0] + 60);
      }
    }
  }
  // A buffer without its chroma plane gives zero rows, never a read past its end.
  buffer.resize(6 * 4);
  auto cut = reader_on(format, {ScriptStep{0, 0, buffer}}, {MediaName::Nv12});
  ASSERT_TRUE(cut);
  auto zero = cut->next_frame();
  ASSERT_TRUE(zero && *zero);
  EXPECT_TRUE(std::all_of((*zero)->pixels.begin(), (*zero)->pixels.end(),
                          [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace tessivo

// The GIF encoder and the export loop, read back with the tests' own GIF reader: the file's
// blocks, the sampling and delays, the change test and its rectangle, the median cut's rules,
// the LZW stream, and frames of another size.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "gif/gif_export.h"
#include "gif/gif_writer.h"
#include "gif/lzw.h"
#include "gif/median_cut.h"
#include "gif_fixtures.h"
#include "gif_reading.h"
#include "video/frame_scale.h"

namespace tessivo {
namespace {

using test::FrameList;
using test::MemoryOutput;
using test::parse_gif;
using test::solid_frame;

struct Encoded {
  ExportOutcome outcome;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> progress;
  std::size_t reads = 0;
};

Encoded encode(std::vector<VideoFrame> frames, uint32_t width, uint32_t height, int64_t from,
               int64_t to, int cancel_after_reads = -1) {
  FrameList source;
  source.frames = std::move(frames);
  MemoryOutput out;
  Encoded e;
  ExportControl control;
  control.cancelled = [&] {
    return cancel_after_reads >= 0 && source.reads > static_cast<std::size_t>(cancel_after_reads);
  };
  control.progress = [&](uint32_t percent) { e.progress.push_back(percent); };
  e.outcome = encode_gif(source, width, height, out, from, to, control);
  e.bytes = out.bytes();
  e.reads = source.reads;
  return e;
}

// A frame of test colour k with a marker of colour k + 1 so that consecutive frames differ.
VideoFrame changing_frame(int64_t time, uint32_t width, uint32_t height, uint32_t k) {
  const auto c = test::test_color(k);
  VideoFrame f = solid_frame(time, width, height, c[0], c[1], c[2]);
  const auto m = test::test_color(k + 1);
  test::set_pixel(f, k % width, 0, m[0], m[1], m[2]);
  return f;
}

TEST(GifExport, WritesTheFileItsBlocksDescribe) {
  std::vector<VideoFrame> frames;
  for (uint32_t k = 0; k < 3; ++k) frames.push_back(changing_frame(k * 666'666, 8, 4, k));
  const Encoded e = encode(std::move(frames), 8, 4, 0, 2'000'000);
  ASSERT_TRUE(std::holds_alternative<ExportSize>(e.outcome));
  const std::vector<uint8_t> head = {'G', 'I', 'F',  '8',  '9',  'a', 8,   0,   4,   0,   0x70,
                                     0,   0,   0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A',
                                     'P', 'E', '2',  '.',  '0',  3,   1,   0,   0,   0};
  ASSERT_GE(e.bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), e.bytes.begin()));
  const test::GifFile gif = parse_gif(e.bytes);
  EXPECT_TRUE(gif.loops_forever);
  ASSERT_EQ(gif.frames.size(), 3u);
  for (const test::GifFrame& f : gif.frames) {
    EXPECT_EQ(f.control_flags, 0x05);
    EXPECT_EQ(f.transparent, 255);
    EXPECT_EQ(f.descriptor_flags, 0x87);
    ASSERT_EQ(f.palette.size(), 256u);
    EXPECT_EQ(f.palette[255], (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(f.min_code_size, 8);
  }
  EXPECT_EQ(gif.frames[0].width, 8u) << "the first frame is the whole picture";
  EXPECT_EQ(e.bytes.back(), 0x3B);
}

TEST(GifExport, HandlesTheRangesAndPicturesOfItsEdgeCases) {
  struct Case {
    const char* name;
    uint32_t source_width, source_height;
    int frame_count;  // frames at k x 333333 (30 a second)
    bool still;       // one picture throughout
    int64_t from, to;
    uint32_t width, height;  // of the GIF
  } cases[] = {
      {"small source keeps its size", 640, 360, 30, false, 0, 10'000'000, 640, 360},
      {"1920 x 1080 becomes 1000 x 562", 1920, 1080, 4, false, 0, 10'000'000, 1000, 562},
      {"30 a second: every other frame", 40, 30, 30, false, 0, 10'000'000, 40, 30},
      {"a range from the middle", 40, 30, 30, false, 4'000'000, 7'000'000, 40, 30},
      {"a still picture", 40, 30, 30, true, 0, 10'000'000, 40, 30},
      {"no frame in the range", 40, 30, 30, false, 20'000'000, 30'000'000, 40, 30},
      {"a very tall source", 1, 70'000, 1, false, 0, 10'000'000, 1, 65535},
      {"a flat wide source", 5000, 1, 1, false, 0, 10'000'000, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VideoFrame> frames;
    for (int k = 0; k < c.frame_count; ++k) {
      frames.push_back(
          c.still ? solid_frame(k * kFrameDuration, c.source_width, c.source_height, 20, 40, 60)
                  : changing_frame(k * kFrameDuration, c.source_width, c.source_height,
                                   static_cast<uint32_t>(k)));
    }
    // The times the loop takes and the delays they make, worked out from the rules.
    std::vector<int64_t> taken;
    int64_t instant = c.from;
    for (const VideoFrame& f : frames) {
      if (f.time < instant || f.time >= c.to) continue;
      taken.push_back(f.time);
      while (instant <= f.time) instant += 666'666;
    }
    std::vector<uint32_t> delays;
    for (std::size_t i = 0; i < taken.size(); ++i) {
      const int64_t next = i + 1 < taken.size() ? taken[i + 1] / 100'000 : c.to / 100'000;
      delays.push_back(static_cast<uint32_t>(std::max<int64_t>(next - taken[i] / 100'000, 2)));
    }
    if (c.still && !delays.empty()) {
      delays = {static_cast<uint32_t>(c.to / 100'000 - taken[0] / 100'000)};
    }

    const Encoded e = encode(std::move(frames), c.source_width, c.source_height, c.from, c.to);
    ASSERT_TRUE(std::holds_alternative<ExportSize>(e.outcome));
    EXPECT_EQ(std::get<ExportSize>(e.outcome).width, c.width);
    EXPECT_EQ(std::get<ExportSize>(e.outcome).height, c.height);
    const test::GifFile gif = parse_gif(e.bytes);
    EXPECT_EQ(gif.width, c.width);
    EXPECT_EQ(gif.height, c.height);
    std::vector<uint32_t> written;
    for (const auto& f : gif.frames) written.push_back(f.delay);
    EXPECT_EQ(written, delays);
    EXPECT_EQ(e.progress.size(), taken.size()) << "one progress report per frame taken";
    for (std::size_t i = 0; i < e.progress.size(); ++i) {
      EXPECT_LE(e.progress[i], 100u);
      if (i > 0) EXPECT_GE(e.progress[i], e.progress[i - 1]);
    }
    if (taken.empty()) EXPECT_EQ(e.bytes.size(), 33u) << "header, loop extension and trailer";
  }
}

TEST(GifExport, ThirtyFramesASecondGiveDelaysOfSixOrSevenThatAddUpToTheRange) {
  std::vector<VideoFrame> frames;
  for (uint32_t k = 0; k < 90; ++k) frames.push_back(changing_frame(k * kFrameDuration, 6, 4, k));
  const Encoded e = encode(std::move(frames), 6, 4, 0, 30'000'000);
  const test::GifFile gif = parse_gif(e.bytes);
  ASSERT_EQ(gif.frames.size(), 45u);
  uint32_t sum = 0;
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    sum += gif.frames[i].delay;
    // Truncated quotients of the recorded times: no drift, so not a strict alternation.
    if (i + 1 < gif.frames.size())
      EXPECT_TRUE(gif.frames[i].delay == 6 || gif.frames[i].delay == 7);
  }
  EXPECT_EQ(sum, 300u);
}

TEST(GifExport, StopsAtTheNextFrameReadOnceCancelled) {
  std::vector<VideoFrame> frames;
  for (uint32_t k = 0; k < 30; ++k) frames.push_back(changing_frame(k * kFrameDuration, 6, 4, k));
  const Encoded e = encode(std::move(frames), 6, 4, 0, 10'000'000, 3);
  EXPECT_TRUE(std::holds_alternative<ExportResult::Cancelled>(e.outcome));
  EXPECT_EQ(e.reads, 4u);
}

TEST(GifExport, EndsWithTheTextOfAReadOrWriteError) {
  FrameList source;
  source.frames.push_back(solid_frame(0, 4, 4, 1, 2, 3));
  source.fail_at_end = true;
  MemoryOutput out;
  EXPECT_EQ(std::get<std::string>(encode_gif(source, 4, 4, out, 0, 10'000'000, {})),
            "Read failed (0x80004005)");

  FrameList more;
  for (uint32_t k = 0; k < 200; ++k) more.frames.push_back(changing_frame(k * 666'666, 64, 64, k));
  MemoryOutput full;
  full.fail_after = 40'000;
  EXPECT_EQ(std::get<std::string>(encode_gif(more, 64, 64, full, 0, 200'000'000, {})),
            "There is not enough space on the disk. (os error 112)");
}

TEST(GifWriter, DelaysAreRaisedToTwoAndCappedAtTheFieldsLimit) {
  const int64_t delays[] = {-5, 0, 1, 2, 70'000, 65'535};
  const uint32_t written[] = {2, 2, 2, 2, 65'535, 65'535};
  for (std::size_t i = 0; i < std::size(delays); ++i) {
    MemoryOutput out;
    BufferedOutput buffered(out);
    GifWriter writer(buffered, 2, 2);
    ASSERT_TRUE(writer.write_header());
    ASSERT_TRUE(writer.write_frame(solid_frame(0, 2, 2, 9, 9, 9).pixels, delays[i]));
    ASSERT_TRUE(writer.finish());
    const auto gif = parse_gif(out.bytes());
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].delay, written[i]) << delays[i];
  }
}

TEST(GifWriter, DrawsOnlyTheRectangleOfChangesAboveEight) {
  MemoryOutput out;
  BufferedOutput buffered(out);
  GifWriter writer(buffered, 8, 6);
  ASSERT_TRUE(writer.write_header());
  VideoFrame base = solid_frame(0, 8, 6, 100, 100, 100);
  ASSERT_TRUE(writer.write_frame(base.pixels, 10));

  VideoFrame near = base;  // 8 is no change: the frame before only lasts longer
  test::set_pixel(near, 3, 2, 108, 92, 100);
  ASSERT_TRUE(writer.write_frame(near.pixels, 5));

  VideoFrame changed = base;  // 9 is: changes at (2, 1) and (5, 3), in between unchanged
  test::set_pixel(changed, 2, 1, 109, 100, 100);
  test::set_pixel(changed, 5, 3, 100, 100, 91);
  ASSERT_TRUE(writer.write_frame(changed.pixels, 7));

  VideoFrame drift = changed;  // a slow drift shows once it is more than 8 from what was drawn
  test::set_pixel(drift, 0, 5, 105, 100, 100);
  ASSERT_TRUE(writer.write_frame(drift.pixels, 3));
  test::set_pixel(drift, 0, 5, 110, 100, 100);
  ASSERT_TRUE(writer.write_frame(drift.pixels, 4));
  ASSERT_TRUE(writer.finish());

  const auto gif = parse_gif(out.bytes());
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.frames[0].delay, 15u);
  EXPECT_EQ(gif.frames[1].delay, 10u) << "7 and the unchanged 3";
  const test::GifFrame& second = gif.frames[1];
  EXPECT_EQ((std::array{second.left, second.top, second.width, second.height}),
            (std::array<uint32_t, 4>{2, 1, 4, 3}));
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      const bool drawn = (x == 0 && y == 0) || (x == 3 && y == 2);
      EXPECT_EQ(second.indices[y * 4 + x] == 255, !drawn) << x << "," << y;
    }
  }
  const test::GifFrame& third = gif.frames[2];
  EXPECT_EQ((std::array{third.left, third.top, third.width, third.height}),
            (std::array<uint32_t, 4>{0, 5, 1, 1}));
  EXPECT_EQ(third.palette[third.indices[0]], (std::array<uint8_t, 3>{100, 100, 110}));
  const uint8_t* shown = &third.shown[(5 * 8 + 0) * 4];
  EXPECT_EQ(shown[0], 110);
  EXPECT_EQ(third.shown[(2 * 8 + 3) * 4], 100) << "the pixel changed by 8 was never drawn";
}

TEST(GifWriter, GivesEachOfAtMost255CellsAnEntryOfItsOwn) {
  VideoFrame f = solid_frame(0, 255, 3, 0, 0, 0);
  for (uint32_t x = 0; x < 255; ++x) {
    const auto c = test::test_color(x);
    for (uint32_t y = 0; y < 3; ++y) test::set_pixel(f, x, y, c[0], c[1], c[2]);
  }
  MemoryOutput out;
  BufferedOutput buffered(out);
  GifWriter writer(buffered, 255, 3);
  ASSERT_TRUE(writer.write_header());
  ASSERT_TRUE(writer.write_frame(f.pixels, 10));
  ASSERT_TRUE(writer.finish());
  const auto gif = parse_gif(out.bytes());
  ASSERT_EQ(gif.frames.size(), 1u);
  const test::GifFrame& frame = gif.frames[0];
  std::set<uint8_t> used(frame.indices.begin(), frame.indices.end());
  EXPECT_EQ(used.size(), 255u);
  EXPECT_EQ(used.count(255), 0u) << "255 is never a colour";
  EXPECT_EQ(frame.shown, f.pixels);
}

// A histogram of cells given as (red5, green5, blue5, count), each cell's sums count x the
// cell's centre.
Histogram histogram_of(std::initializer_list<std::array<uint32_t, 4>> cells) {
  Histogram h;
  for (const auto& [r, g, b, n] : cells) {
    HistogramCell& cell = h[r << 10 | g << 5 | b];
    cell.count += n;
    cell.red += uint64_t{n} * (r * 8 + 4);
    cell.green += uint64_t{n} * (g * 8 + 4);
    cell.blue += uint64_t{n} * (b * 8 + 4);
  }
  return h;
}

std::vector<uint16_t> cells_of(std::initializer_list<std::array<uint32_t, 3>> rgb) {
  std::vector<uint16_t> cells;
  for (const auto& [r, g, b] : rgb) cells.push_back(static_cast<uint16_t>(r << 10 | g << 5 | b));
  return cells;
}

TEST(MedianCut, ChoosesItsAxisByTheWidestRangeWithBlueThenGreenOnTies) {
  struct Case {
    std::array<uint32_t, 3> low, high;
    uint8_t axis;
  } cases[] = {
      {{0, 0, 0}, {3, 3, 3}, 2}, {{0, 0, 0}, {3, 4, 2}, 1}, {{0, 0, 0}, {5, 4, 4}, 0},
      {{0, 0, 0}, {4, 4, 2}, 1}, {{1, 0, 0}, {2, 0, 9}, 2},
  };
  for (const Case& c : cases) {
    const Histogram h =
        histogram_of({{c.low[0], c.low[1], c.low[2], 3}, {c.high[0], c.high[1], c.high[2], 2}});
    const ColorBox box = ColorBox::measure(used_colors(h), h);
    EXPECT_EQ(box.axis, c.axis);
    const uint32_t range = c.high[c.axis] - c.low[c.axis];
    EXPECT_EQ(box.score, 5u * range);
    EXPECT_EQ(box.pixels, 5u);
  }
}

TEST(MedianCut, SplitsAtTheFirstCellThatReachesHalfAndLeavesOneForTheSecondPart) {
  struct Case {
    uint32_t counts[3];
    std::size_t first_part;  // cells in the first box
  } cases[] = {{{1, 1, 10}, 2}, {{10, 1, 1}, 1}, {{3, 3, 3}, 2}, {{1, 2, 1}, 2}};
  for (const Case& c : cases) {
    const Histogram h =
        histogram_of({{0, 0, 1, c.counts[0]}, {0, 0, 5, c.counts[1]}, {0, 0, 9, c.counts[2]}});
    const std::vector<ColorBox> boxes = median_cut(h);
    ASSERT_EQ(boxes.size(), 3u);  // until every box has one cell
    // The first split's parts are the last two boxes made from it; with three cells the
    // second split takes the part with two cells, moving the last box into its place.
    const std::vector<uint16_t> blue_order = cells_of({{0, 0, 1}, {0, 0, 5}, {0, 0, 9}});
    if (c.first_part == 2) {
      EXPECT_EQ(boxes[0].cells, std::vector<uint16_t>{blue_order[2]});
    } else {
      EXPECT_EQ(boxes[0].cells, std::vector<uint16_t>{blue_order[0]});
    }
  }
}

TEST(MedianCut, OfEqualScoresTheBoxLaterInTheListSplitsFirst) {
  // Four cells along blue, equal counts: the first cut makes two boxes of equal score.
  const Histogram h = histogram_of({{0, 0, 0, 4}, {0, 0, 2, 4}, {0, 0, 20, 4}, {0, 0, 22, 4}});
  const std::vector<ColorBox> boxes = median_cut(h);
  std::vector<uint16_t> order;
  for (const ColorBox& box : boxes) {
    ASSERT_EQ(box.cells.size(), 1u);
    order.push_back(box.cells[0]);
  }
  // [A, B] -> B splits: [A, B1, B2] -> A splits, B2 takes its place: [B2, B1, A1, A2].
  EXPECT_EQ(order, cells_of({{0, 0, 22}, {0, 0, 20}, {0, 0, 0}, {0, 0, 2}}));
}

TEST(MedianCut, PaletteEntriesAreTruncatedMeansAndSumsDoNotOverflow) {
  Histogram h;
  HistogramCell& big = h[color_cell(255, 255, 255)];
  big.count = 20'000'000;  // more pixels than 32-bit sums of 255 could hold
  big.red = big.green = big.blue = uint64_t{255} * 20'000'000;
  HistogramCell& mixed = h[color_cell(16, 8, 0)];
  mixed.count = 3;
  mixed.red = 16 + 17 + 19;  // mean 17.33
  mixed.green = 8 * 3;
  mixed.blue = 2;
  const Palette palette = palette_of(median_cut(h), h);
  ASSERT_EQ(palette.colors.size(), 2u);
  std::set<std::array<uint8_t, 3>> colours(palette.colors.begin(), palette.colors.end());
  EXPECT_EQ(colours, (std::set<std::array<uint8_t, 3>>{{255, 255, 255}, {17, 8, 0}}));
  EXPECT_EQ(palette.colors[palette.entry_of_cell[color_cell(255, 255, 255)]],
            (std::array<uint8_t, 3>{255, 255, 255}));
}

// One frame of `width` x `rows` with the encoder's LZW data, as a GIF for the test reader.
std::vector<uint8_t> gif_around(std::span<const uint8_t> indices, uint32_t width, uint32_t rows) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  const auto u16 = [&](uint32_t v) { gif.insert(gif.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  u16(width), u16(rows);
  gif.insert(gif.end(), {0x70, 0, 0, 0x2C});
  u16(0), u16(0), u16(width), u16(rows);
  gif.push_back(0x87);
  for (int k = 0; k < 256 * 3; ++k) gif.push_back(static_cast<uint8_t>(k));
  gif.push_back(8);
  lzw_encode(indices, gif);
  gif.push_back(0x3B);
  return gif;
}

TEST(Lzw, RandomIndicesDecodeExactlyAcrossClearCodesAndBlocks) {
  std::mt19937 rng(7);
  struct Case {
    uint32_t width, rows;
    uint32_t values;  // indices drawn from 0 .. values - 1
  } cases[] = {{1, 1, 256},     {2, 1, 256},   {30, 10, 256},
               {500, 400, 256}, {500, 400, 3}, {1000, 1, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> indices(std::size_t{c.width} * c.rows);
    for (uint8_t& i : indices) i = static_cast<uint8_t>(rng() % c.values);
    const auto decoded = parse_gif(gif_around(indices, c.width, c.rows));
    ASSERT_EQ(decoded.frames.size(), 1u);
    const test::GifFrame& frame = decoded.frames[0];
    EXPECT_TRUE(frame.indices == indices) << c.width << "x" << c.rows;
    for (std::size_t i = 0; i + 1 < frame.block_sizes.size(); ++i) {
      ASSERT_EQ(frame.block_sizes[i], 255u) << "every block but the last is full";
    }
    if (indices.size() == 200'000 && c.values == 256) {
      EXPECT_GT(frame.clear_codes, 10u) << "the dictionary fills and starts again";
      for (std::size_t size : frame.table_at_clear) EXPECT_EQ(size, 4096u) << "cleared when full";
    }
  }
}

TEST(BoxScaler, AveragesTheSourceRectangleOfEachPixel) {
  struct Case {
    uint32_t sw, sh, w, h;
    std::vector<uint8_t> source_blue;  // one byte a pixel; green and red follow it
    std::vector<uint8_t> blue;
  } cases[] = {
      {3, 1, 2, 1, {10, 20, 31}, {10, 25}},  // columns [0, 1) and [1, 3)
      {2, 2, 1, 1, {1, 2, 3, 5}, {2}},       // (1 + 2 + 3 + 5) / 4 truncated
      {2, 1, 3, 1, {10, 20}, {10, 10, 20}},  // wider: each takes at least one column
      {4, 1, 4, 1, {1, 2, 3, 4}, {1, 2, 3, 4}}, {1, 3, 1, 2, {0, 9, 30}, {0, 19}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> source;
    for (uint8_t v : c.source_blue)
      source.insert(source.end(), {v, uint8_t(v + 1), uint8_t(v + 2), 0});
    const std::vector<uint8_t> out = scale_frame(source, c.sw, c.sh, c.w, c.h);
    ASSERT_EQ(out.size(), c.blue.size() * 4);
    for (std::size_t i = 0; i < c.blue.size(); ++i) {
      EXPECT_EQ(out[i * 4], c.blue[i]) << i;
      EXPECT_EQ(out[i * 4 + 3], 255);
    }
  }
}

TEST(BoxScaler, MatchesItsDefinitionOnEverySizeAndSpan) {
  std::mt19937 rng(3);
  struct Size {
    uint32_t sw, sh, w, h;
  } sizes[] = {{1280, 720, 1000, 562}, {1920, 1080, 1000, 562}, {37, 11, 5, 3},   {5, 3, 37, 11},
               {5000, 2, 1, 1},        {3, 9000, 2, 1},         {999, 1, 1000, 1}};
  for (const Size& z : sizes) {
    std::vector<uint8_t> source(std::size_t{z.sw} * z.sh * 4);
    for (uint8_t& b : source) b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> out = scale_frame(source, z.sw, z.sh, z.w, z.h);
    for (uint32_t y = 0; y < z.h; ++y) {
      const uint64_t y0 = uint64_t{y} * z.sh / z.h;
      const uint64_t y1 = std::max(y0 + 1, uint64_t{y + 1} * z.sh / z.h);
      for (uint32_t x = 0; x < z.w; ++x) {
        const uint64_t x0 = uint64_t{x} * z.sw / z.w;
        const uint64_t x1 = std::max(x0 + 1, uint64_t{x + 1} * z.sw / z.w);
        for (int c = 0; c < 3; ++c) {
          uint64_t sum = 0;
          for (uint64_t sy = y0; sy < y1; ++sy) {
            for (uint64_t sx = x0; sx < x1; ++sx) sum += source[(sy * z.sw + sx) * 4 + c];
          }
          ASSERT_EQ(out[(std::size_t{y} * z.w + x) * 4 + c], sum / ((y1 - y0) * (x1 - x0)))
              << z.sw << "x" << z.sh << " -> " << z.w << "x" << z.h << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(GifExport, ScalesAFrameOfAnotherSizeFromItsOwnSize) {
  std::vector<VideoFrame> frames;
  frames.push_back(solid_frame(0, 1200, 600, 40, 40, 40));
  VideoFrame other = solid_frame(666'666, 600, 300, 200, 100, 20);  // after a type change
  for (uint32_t x = 0; x < 300; ++x) test::set_pixel(other, x, 0, 250, 250, 250);
  frames.push_back(other);
  const Encoded e = encode(std::move(frames), 1200, 600, 0, 2'000'000);
  ASSERT_TRUE(std::holds_alternative<ExportSize>(e.outcome));
  const auto gif = parse_gif(e.bytes);
  ASSERT_EQ(gif.frames.size(), 2u);
  const std::vector<uint8_t> expected = scale_frame(other.pixels, 600, 300, 1000, 500);
  const std::vector<uint8_t>& shown = gif.frames[1].shown;
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); i += 4) {
    ASSERT_EQ(shown[i], expected[i]) << i / 4;
    ASSERT_EQ(shown[i + 2], expected[i + 2]) << i / 4;
  }
}

}  // namespace
}  // namespace tessivo

// PNG encoding, read back with zlib and a small unfiltering reader (on both targets).
#include "image/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

#include "png_reading.h"

namespace tessivo {
namespace {

using test::PngChunk;

struct Decoded {
  std::vector<PngChunk> chunks;
  std::vector<uint8_t> zlib;
  test::Unfiltered rows;
};

// Checks the file's layout for `image` and returns what it holds.
Decoded read_back(const std::vector<uint8_t>& png, const Image& image) {
  Decoded d;
  auto chunks = test::png_chunks(png);
  EXPECT_TRUE(chunks.has_value());
  if (!chunks) return d;
  d.chunks = *chunks;
  EXPECT_GE(d.chunks.size(), 3u);
  EXPECT_EQ(d.chunks.front().type, "IHDR");
  EXPECT_EQ(d.chunks.back().type, "IEND");
  EXPECT_TRUE(d.chunks.back().data.empty());
  for (std::size_t i = 1; i + 1 < d.chunks.size(); ++i) EXPECT_EQ(d.chunks[i].type, "IDAT");
  for (const PngChunk& c : d.chunks) EXPECT_TRUE(c.crc_ok) << c.type;

  const std::vector<uint8_t>& h = d.chunks.front().data;
  EXPECT_EQ(h.size(), 13u);
  if (h.size() != 13) return d;
  EXPECT_EQ(test::big_endian32(&h[0]), image.width);
  EXPECT_EQ(test::big_endian32(&h[4]), image.height);
  EXPECT_EQ(std::vector<uint8_t>(h.begin() + 8, h.end()), (std::vector<uint8_t>{8, 2, 0, 0, 0}));

  d.zlib = test::idat_stream(d.chunks);
  const auto raw = test::inflate_exactly(d.zlib, (std::size_t{image.width} * 3 + 1) * image.height);
  EXPECT_TRUE(raw.has_value());
  if (!raw) return d;
  auto rows = test::unfilter(*raw, image.width, image.height);
  EXPECT_TRUE(rows.has_value());
  if (rows) d.rows = *rows;
  return d;
}

// Every row carries the filter that the smallest sum of absolute values picks.
void expect_cheapest_filters(const test::Unfiltered& rows, uint32_t width) {
  const std::size_t n = std::size_t{width} * 3;
  std::vector<uint8_t> above(n, 0);
  for (std::size_t y = 0; y < rows.filters.size(); ++y) {
    const std::vector<uint8_t> row(rows.rgb.begin() + y * n, rows.rgb.begin() + (y + 1) * n);
    ASSERT_EQ(rows.filters[y], test::cheapest_filter(row, above)) << "row " << y;
    above = row;
  }
}

// True when the zlib stream holds nothing but stored blocks.
bool all_blocks_stored(const std::vector<uint8_t>& zlib) {
  std::size_t at = 2;
  while (at + 5 <= zlib.size()) {
    const uint8_t header = zlib[at];
    if (((header >> 1) & 3) != 0) return false;
    const uint16_t length = uint16_t(zlib[at + 1] | zlib[at + 2] << 8);
    const uint16_t inverse = uint16_t(zlib[at + 3] | zlib[at + 4] << 8);
    if (uint16_t(~length) != inverse) return false;
    at += 5 + length;
    if (header & 1) return at + 4 == zlib.size();
  }
  return false;
}

struct PngCase {
  const char* name;
  Image image;
};

std::vector<PngCase> png_cases() {
  return {
      {"random 3x2", test::random_image(3, 2, 1)},
      {"random 37x23", test::random_image(37, 23, 2)},
      {"flat 64x64", test::flat_image(64, 64, 0x80E53935)},
      {"1x1", test::flat_image(1, 1, 0xFF102030)},
      {"wide 5000x3", test::mixed_image(5000, 3, 3)},
      {"tall 3x2000", test::mixed_image(3, 2000, 4)},
      {"mixed 301x777", test::mixed_image(301, 777, 5)},
      {"random 640x600", test::random_image(640, 600, 6)},
  };
}

TEST(EncodePng, DecodesToTheImagesRgbWithTheCheapestFilterOnEveryRow) {
  for (const PngCase& c : png_cases()) {
    SCOPED_TRACE(c.name);
    const auto png = encode_png(c.image);
    ASSERT_TRUE(png.has_value()) << png.error().text();
    const Decoded d = read_back(*png, c.image);
    ASSERT_EQ(d.rows.rgb, test::expected_rgb(c.image));
    expect_cheapest_filters(d.rows, c.image.width);
  }
}

TEST(EncodePng, TheMixedImageUsesEveryFilter) {
  // Makes sure the filter check above compared real choices, not one filter everywhere.
  const Image image = test::mixed_image(301, 777, 5);
  const Decoded d = read_back(*encode_png(image), image);
  const std::set<int> used(d.rows.filters.begin(), d.rows.filters.end());
  EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(EncodePng, StoresWhatDeflatingWouldEnlarge) {
  const Image noise = test::random_image(640, 600, 6);
  const Decoded stored = read_back(*encode_png(noise), noise);
  EXPECT_TRUE(all_blocks_stored(stored.zlib));

  const Image flat = test::flat_image(640, 600, 0xFF336699);
  const Decoded packed = read_back(*encode_png(flat), flat);
  EXPECT_FALSE(all_blocks_stored(packed.zlib));
  EXPECT_LT(packed.zlib.size(), 640u * 600 * 3 / 100);
}

TEST(EncodePngInBands, EveryBandCountGivesTheImagesRgbAndTheCheapestFilters) {
  // The filter check also covers each band's first row, whose row above is the band before's.
  for (const test::BandCase& c : test::band_cases()) {
    std::vector<uint8_t> one_band;
    for (const uint32_t bands : test::band_counts) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(bands) + " bands");
      const auto png = encode_png_in_bands(c.image, bands);
      ASSERT_TRUE(png.has_value()) << png.error().text();
      const Decoded d = read_back(*png, c.image);
      ASSERT_EQ(d.rows.rgb, test::expected_rgb(c.image));
      expect_cheapest_filters(d.rows, c.image.width);
      if (bands == 1) {
        one_band = *png;
      } else if (c.image.height > 1) {
        EXPECT_NE(*png, one_band);  // the bands were compressed apart and joined
      }
    }
  }
}

TEST(EncodePngInBands, TheDefaultCountGivesTheSameFileAsThatCountGiven) {
  const Image image = test::mixed_image(700, 600, 26);
  EXPECT_EQ(*encode_png(image), *encode_png_in_bands(image, png_band_count(700, 600)));
}

TEST(PngBandCount, SmallPicturesStayInOneBandAndLargeOnesTakeUpToFourACore) {
  const uint32_t most_bands = 4 * std::max(std::thread::hardware_concurrency(), 1u);
  const struct {
    uint32_t width, height, most;  // the count is the smaller of `most` and most_bands
  } cases[] = {
      {3840, 511, 1},           // under 512 rows
      {3840, 512, 16},          // 32 rows a band
      {3840, 2160, 67},         // a 4K screenshot
      {1, 100000, 1},           // 400 KB in all: too little for two bands of 256 KiB
      {100, 4000, 4000 / 871},  // 871 rows make 256 KiB
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF / 32},  // no overflow on the largest sizes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(png_band_count(c.width, c.height), std::min(c.most, most_bands))
        << c.width << "x" << c.height;
  }
}

TEST(EncodePng, RefusesImagesItCannotEncode) {
  Image short_pixels = test::flat_image(4, 4, 0);
  short_pixels.pixels.pop_back();
  Image too_wide;
  too_wide.width = 0x80000000u;
  too_wide.height = 1;
  const struct {
    Image image;
    const char* message;
  } cases[] = {
      {Image{}, "The image to encode as PNG is empty"},
      {Image::blank(0, 5), "The image to encode as PNG is empty"},
      {Image::blank(5, 0), "The image to encode as PNG is empty"},
      {short_pixels, "The image's pixels do not match its size"},
      {too_wide, "The image is too large for a PNG file"},
  };
  for (const auto& c : cases) {
    const auto png = encode_png(c.image);
    ASSERT_FALSE(png.has_value());
    EXPECT_EQ(png.error().text(), c.message);
  }
}

}  // namespace
}  // namespace tessivo

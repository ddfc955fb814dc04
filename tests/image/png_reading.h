#pragma once
// A small PNG reader for checking the encoder: the chunks with their CRCs, the inflated image
// data, the filters chosen for the rows and the unfiltered RGB bytes. zlib does the inflating,
// so these checks run on both targets; libpng checks the files again on the host.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "image/image.h"

namespace tessivo::test {

struct PngChunk {
  std::string type;
  std::vector<uint8_t> data;
  bool crc_ok = false;
};

inline uint32_t big_endian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The chunks in order, or none when the signature or a chunk's length is wrong.
inline std::optional<std::vector<PngChunk>> png_chunks(const std::vector<uint8_t>& png) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) return std::nullopt;
  std::vector<PngChunk> chunks;
  std::size_t at = 8;
  while (at < png.size()) {
    if (png.size() - at < 12) return std::nullopt;
    const uint32_t length = big_endian32(&png[at]);
    if (png.size() - at - 12 < length) return std::nullopt;
    PngChunk chunk;
    chunk.type.assign(png.begin() + at + 4, png.begin() + at + 8);
    chunk.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
    const uint32_t crc = uint32_t(crc32(0, &png[at + 4], length + 4));
    chunk.crc_ok = crc == big_endian32(&png[at + 8 + length]);
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

// The zlib stream of all IDAT chunks, joined.
inline std::vector<uint8_t> idat_stream(const std::vector<PngChunk>& chunks) {
  std::vector<uint8_t> zlib;
  for (const PngChunk& c : chunks) {
    if (c.type == "IDAT") zlib.insert(zlib.end(), c.data.begin(), c.data.end());
  }
  return zlib;
}

// The inflated stream, or none when it is not a complete zlib stream of exactly `size` bytes.
inline std::optional<std::vector<uint8_t>> inflate_exactly(const std::vector<uint8_t>& zlib,
                                                           std::size_t size) {
  std::vector<uint8_t> out(size + 1);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(zlib.data());
  z.avail_in = uInt(zlib.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const std::size_t produced = out.size() - z.avail_out;
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole || produced != size) return std::nullopt;
  out.resize(size);
  return out;
}

inline int signed_abs(uint8_t v) { return v < 128 ? v : 256 - v; }

inline uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

// The prediction of filter `f` for byte i of a row (3 bytes a pixel); `above` is the row
// before, all zeros for the first row.
inline uint8_t predict(int f, const std::vector<uint8_t>& row, const std::vector<uint8_t>& above,
                       std::size_t i) {
  const int a = i >= 3 ? row[i - 3] : 0, b = above[i], c = i >= 3 ? above[i - 3] : 0;
  switch (f) {
    case 1:
      return uint8_t(a);
    case 2:
      return uint8_t(b);
    case 3:
      return uint8_t((a + b) / 2);
    case 4:
      return paeth(a, b, c);
    default:
      return 0;
  }
}

struct Unfiltered {
  std::vector<uint8_t> rgb;
  std::vector<int> filters;  // one a row
};

// Undoes the filters of `raw` (rows of 1 + width x 3 bytes); none when a filter byte is bad.
inline std::optional<Unfiltered> unfilter(const std::vector<uint8_t>& raw, uint32_t width,
                                          uint32_t height) {
  const std::size_t n = std::size_t{width} * 3;
  Unfiltered out;
  std::vector<uint8_t> above(n, 0), row(n);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* line = &raw[y * (n + 1)];
    if (line[0] > 4) return std::nullopt;
    out.filters.push_back(line[0]);
    for (std::size_t i = 0; i < n; ++i)
      row[i] = uint8_t(line[1 + i] + predict(line[0], row, above, i));
    out.rgb.insert(out.rgb.end(), row.begin(), row.end());
    above = row;
  }
  return out;
}

// The filter a row must get: the smallest sum of the filtered bytes' absolute values read as
// signed, the lower number on ties.
inline int cheapest_filter(const std::vector<uint8_t>& row, const std::vector<uint8_t>& above) {
  int best = 0;
  long best_sum = -1;
  for (int f = 0; f < 5; ++f) {
    long sum = 0;
    for (std::size_t i = 0; i < row.size(); ++i)
      sum += signed_abs(uint8_t(row[i] - predict(f, row, above, i)));
    if (best_sum < 0 || sum < best_sum) best = f, best_sum = sum;
  }
  return best;
}

// The image's red, green and blue bytes, pixel by pixel.
inline std::vector<uint8_t> expected_rgb(const Image& image) {
  std::vector<uint8_t> rgb;
  for (std::size_t i = 0; i + 4 <= image.pixels.size(); i += 4) {
    rgb.insert(rgb.end(), {image.pixels[i + 2], image.pixels[i + 1], image.pixels[i]});
  }
  return rgb;
}

// Images for the encoder's tests, all with random alpha (which must not matter).
inline Image random_image(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 rng(seed);
  Image image = Image::blank(width, height);
  for (auto& b : image.pixels) b = uint8_t(rng());
  return image;
}

inline Image flat_image(uint32_t width, uint32_t height, uint32_t bgra) {
  Image image = Image::blank(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], &bgra, 4);
  return image;
}

// Gradients, flat rectangles, bytes near 0 and a little noise: rows on which every filter
// wins somewhere.
inline Image mixed_image(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 rng(seed);
  static const uint8_t near_zero[] = {0, 1, 2, 253, 254, 255};
  Image image = Image::blank(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * 4];
      const int band = int(y / 7 % 5);
      if (band == 4) {
        for (int k = 0; k < 4; ++k) p[k] = near_zero[rng() % 6];
        continue;
      }
      p[0] = uint8_t(band == 0 ? x * 3 : band == 1 ? y * 5 : band == 2 ? (x + y) * 2 : 200);
      p[1] = uint8_t(band == 3 && x % 11 < 5 ? 30 : x ^ y);
      p[2] = uint8_t(rng() % 8 == 0 ? rng() : 90);
      p[3] = uint8_t(rng());
    }
  }
  return image;
}

// Noise above, flat colour below: bands that are stored next to bands that are compressed.
inline Image noise_over_flat(uint32_t width, uint32_t height, uint32_t seed) {
  Image image = random_image(width, height, seed);
  const std::size_t half = std::size_t{width} * 4 * (height / 2);
  for (std::size_t i = half; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i % 4 * 60);
  return image;
}

// Pictures where joining bands of rows could break: 512 rows (the least that is cut into bands
// by default) and 511, one row, odd widths, and stored bands next to compressed ones. Each is
// encoded in every count of band_counts.
struct BandCase {
  const char* name;
  Image image;
};

inline std::vector<BandCase> band_cases() {
  return {
      {"mixed 37x512", mixed_image(37, 512, 21)},
      {"mixed 1001x511", mixed_image(1001, 511, 22)},
      {"mixed 4001x1", mixed_image(4001, 1, 23)},
      {"noise over flat 641x300", noise_over_flat(641, 300, 24)},
      {"mixed 3x1100", mixed_image(3, 1100, 25)},
  };
}

inline constexpr uint32_t band_counts[] = {1, 2, 3, 7, 16};

}  // namespace tessivo::test

#include "image/png.h"

#include <emmintrin.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace tessivo {
namespace {

// Rows are kept with this many zero bytes in front, so that the first pixel's left neighbour
// reads as zero, as the filters want.
constexpr std::size_t row_pad = 16;
constexpr uint32_t max_png_side = 0x7FFFFFFF;
constexpr std::size_t max_chunk = std::size_t{1} << 30;

enum Filter : uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// ---- Filters, 16 bytes at a time (SSE2 is part of every x86-64) ----

__m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Sum of the bytes' absolute values read as signed, as two 64-bit lanes.
__m128i signed_abs_sum(__m128i v) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}

__m128i average_floor(__m128i a, __m128i b) {
  // _mm_avg_epu8 rounds up; the odd sums lose that one again.
  const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
  return _mm_sub_epi8(_mm_avg_epu8(a, b), odd);
}

__m128i choose(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// |x - y| of unsigned bytes.
__m128i abs_diff(__m128i x, __m128i y) {
  return _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
}

// Paeth's predictor on 16 bytes at once: a when it is nearest to p = a + b - c, then b, then c.
// |p - a| = |b - c| and |p - b| = |a - c| fit a byte; |p - c| = |(b - c) + (a - c)| is their
// difference when the two have opposite signs and their sum otherwise, where saturating at
// 255 keeps every comparison with the other two distances as it was.
__m128i paeth_predict(__m128i a, __m128i b, __m128i c) {
  const __m128i pa = abs_diff(b, c);
  const __m128i pb = abs_diff(a, c);
  const __m128i b_below_c = _mm_cmpeq_epi8(_mm_min_epu8(b, c), b);
  const __m128i a_below_c = _mm_cmpeq_epi8(_mm_min_epu8(a, c), a);
  const __m128i opposite = _mm_xor_si128(b_below_c, a_below_c);
  const __m128i pc = choose(opposite, abs_diff(pa, pb), _mm_adds_epu8(pa, pb));
  const __m128i nearest = _mm_min_epu8(pc, _mm_min_epu8(pa, pb));
  return choose(_mm_cmpeq_epi8(nearest, pa), a, choose(_mm_cmpeq_epi8(nearest, pb), b, c));
}

uint8_t paeth_scalar(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

uint8_t filter_scalar(Filter f, const uint8_t* x, const uint8_t* b, std::size_t i) {
  const uint8_t a = x[i - 3], c = b[i - 3];
  switch (f) {
    case None:
      return x[i];
    case Sub:
      return static_cast<uint8_t>(x[i] - a);
    case Up:
      return static_cast<uint8_t>(x[i] - b[i]);
    case Average:
      return static_cast<uint8_t>(x[i] - ((a + b[i]) >> 1));
    case Paeth:
      return static_cast<uint8_t>(x[i] - paeth_scalar(a, b[i], c));
  }
  return x[i];
}

int signed_abs(uint8_t v) { return v < 128 ? v : 256 - v; }

// `x` is the row to filter and `b` the row above it (zeros for the first row), each n bytes
// with row_pad zero bytes before them: x[-3] is the byte of the pixel to the left.
Filter best_filter(const uint8_t* x, const uint8_t* b, std::size_t n) {
  __m128i sums[5] = {};
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i vx = load(x + i), va = load(x + i - 3), vb = load(b + i), vc = load(b + i - 3);
    sums[None] = _mm_add_epi64(sums[None], signed_abs_sum(vx));
    sums[Sub] = _mm_add_epi64(sums[Sub], signed_abs_sum(_mm_sub_epi8(vx, va)));
    sums[Up] = _mm_add_epi64(sums[Up], signed_abs_sum(_mm_sub_epi8(vx, vb)));
    sums[Average] =
        _mm_add_epi64(sums[Average], signed_abs_sum(_mm_sub_epi8(vx, average_floor(va, vb))));
    sums[Paeth] =
        _mm_add_epi64(sums[Paeth], signed_abs_sum(_mm_sub_epi8(vx, paeth_predict(va, vb, vc))));
  }
  std::array<uint64_t, 5> totals{};
  for (int f = 0; f < 5; ++f) {
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums[f]);
    totals[f] = lanes[0] + lanes[1];
  }
  for (; i < n; ++i) {
    for (int f = 0; f < 5; ++f) totals[f] += signed_abs(filter_scalar(Filter(f), x, b, i));
  }
  int best = 0;
  for (int f = 1; f < 5; ++f) {
    if (totals[f] < totals[best]) best = f;
  }
  return Filter(best);
}

void apply_filter(Filter f, const uint8_t* x, const uint8_t* b, std::size_t n, uint8_t* out) {
  std::size_t i = 0;
  if (f == None) {
    std::memcpy(out, x, n);
    return;
  }
  for (; i + 16 <= n; i += 16) {
    const __m128i vx = load(x + i);
    __m128i predicted;
    switch (f) {
      case Sub:
        predicted = load(x + i - 3);
        break;
      case Up:
        predicted = load(b + i);
        break;
      case Average:
        predicted = average_floor(load(x + i - 3), load(b + i));
        break;
      default:
        predicted = paeth_predict(load(x + i - 3), load(b + i), load(b + i - 3));
        break;
    }
    store(out + i, _mm_sub_epi8(vx, predicted));
  }
  for (; i < n; ++i) out[i] = filter_scalar(f, x, b, i);
}

// Rows [first, end) of the image, converted and filtered into `out` (one filter byte and the
// filtered RGB bytes a row). `scratch` holds two rows with their padding, zero-filled.
void filter_rows(const Image& image, uint32_t first, uint32_t end, uint8_t* scratch, uint8_t* out) {
  const std::size_t n = std::size_t{image.width} * 3;
  const std::size_t stride = n + 2 * row_pad;
  uint8_t* current = scratch + row_pad;
  uint8_t* above = current + stride;
  const std::size_t source_stride = std::size_t{image.width} * 4;
  const uint8_t* source = image.pixels.data() + first * source_stride;
  if (first > 0) bgra_to_rgb(source - source_stride, above, image.width);
  for (uint32_t y = first; y < end; ++y, source += source_stride, out += n + 1) {
    bgra_to_rgb(source, current, image.width);
    const Filter f = best_filter(current, above, n);
    *out = f;
    apply_filter(f, current, above, n, out + 1);
    std::swap(current, above);
  }
}

// How many bands of rows are filtered at the same time: one a core, up to eight, each of at
// least 256 rows (smaller pictures are not worth a thread).
uint32_t band_count(const Image& image) {
  const uint32_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  return std::clamp(image.height / 256, 1u, cores);
}

// The filtered image data: per row one filter byte and the filtered RGB bytes. Every row
// depends only on its own pixels and those of the row above, so bands of rows are filtered
// on threads of their own.
std::unique_ptr<uint8_t[]> filter_image(const Image& image, std::size_t& size) {
  const std::size_t n = std::size_t{image.width} * 3;
  size = (n + 1) * image.height;
  std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
  const uint32_t bands = band_count(image);
  const std::size_t scratch_size = 2 * (n + 2 * row_pad);
  std::unique_ptr<uint8_t[]> scratch(new uint8_t[bands * scratch_size]());
  const auto run = [&](uint32_t band) {
    const uint32_t first = uint32_t(uint64_t{image.height} * band / bands);
    const uint32_t end = uint32_t(uint64_t{image.height} * (band + 1) / bands);
    filter_rows(image, first, end, scratch.get() + band * scratch_size,
                out.get() + first * (n + 1));
  };
  std::vector<std::thread> threads;
  threads.reserve(bands);
  for (uint32_t band = 1; band < bands; ++band) {
    try {
      threads.emplace_back(run, band);
    } catch (const std::system_error&) {
      run(band);  // no thread to be had: this one does the band
    }
  }
  run(0);
  for (std::thread& t : threads) t.join();
  return out;
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

Compressor make_compressor(int level) {
  Compressor c(libdeflate_alloc_compressor(level));
  if (!c) throw std::bad_alloc();
  return c;
}

// The size of `size` bytes in stored (uncompressed) blocks of at most 65535 bytes, in a zlib
// stream: its 2-byte header, 5 bytes before each block and the 4-byte checksum.
std::size_t stored_zlib_size(std::size_t size) { return 2 + size + 5 * (size / 65535 + 1) + 4; }

// Writes the zlib stream of `data` to `out`, which has room for stored_zlib_size(size) plus
// libdeflate's own bound for stored blocks, and returns its length: the fastest level when that
// comes out smaller than storing, else stored blocks.
std::size_t deflate_or_store(const uint8_t* data, std::size_t size, uint8_t* out,
                             std::size_t capacity) {
  const std::size_t written =
      libdeflate_zlib_compress(make_compressor(1).get(), data, size, out, stored_zlib_size(size));
  if (written != 0) return written;
  return libdeflate_zlib_compress(make_compressor(0).get(), data, size, out, capacity);
}

void put32(uint8_t* out, uint32_t v) {
  out[0] = uint8_t(v >> 24), out[1] = uint8_t(v >> 16), out[2] = uint8_t(v >> 8),
  out[3] = uint8_t(v);
}

// A chunk whose data already stands at out + 8: its length, type and CRC around it.
std::size_t frame_chunk(uint8_t* out, const char (&type)[5], std::size_t size) {
  put32(out, static_cast<uint32_t>(size));
  std::memcpy(out + 4, type, 4);
  put32(out + 8 + size, libdeflate_crc32(0, out + 4, size + 4));
  return size + 12;
}

constexpr std::size_t signature_and_header = 8 + 25;

void write_signature_and_header(uint8_t* out, const Image& image) {
  static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::memcpy(out, signature, 8);
  uint8_t* header = out + 8 + 8;
  put32(header, image.width);
  put32(header + 4, image.height);
  const uint8_t rest[5] = {8, 2, 0, 0, 0};  // depth 8, truecolour, deflate, adaptive, no interlace
  std::memcpy(header + 8, rest, 5);
  frame_chunk(out + 8, "IHDR", 13);
}

std::vector<uint8_t> encode(const Image& image) {
  std::size_t size = 0;
  std::unique_ptr<uint8_t[]> filtered = filter_image(image, size);
  const std::size_t capacity = std::max(
      stored_zlib_size(size), libdeflate_zlib_compress_bound(make_compressor(0).get(), size));
  // Room for the whole file, so that the stream is compressed in its place in the only IDAT.
  std::unique_ptr<uint8_t[]> png(new uint8_t[signature_and_header + 12 + capacity + 12]);
  write_signature_and_header(png.get(), image);
  uint8_t* idat = png.get() + signature_and_header;
  const std::size_t zlib = deflate_or_store(filtered.get(), size, idat + 8, capacity);
  filtered.reset();
  if (zlib == 0) throw std::bad_alloc();  // no room, which the capacity rules out

  std::vector<uint8_t> out;
  if (zlib <= max_chunk) {
    std::size_t end = signature_and_header + frame_chunk(idat, "IDAT", zlib);
    end += frame_chunk(png.get() + end, "IEND", 0);
    out.assign(png.get(), png.get() + end);
    return out;
  }
  // A stream beyond one chunk's limit: split it over several IDAT chunks.
  out.reserve(signature_and_header + zlib + 12 * (zlib / max_chunk + 2));
  out.assign(png.get(), png.get() + signature_and_header);
  for (std::size_t at = 0; at < zlib; at += max_chunk) {
    const std::size_t part = std::min(max_chunk, zlib - at);
    const std::size_t start = out.size();
    out.resize(start + 12 + part);
    std::memcpy(out.data() + start + 8, idat + 8 + at, part);
    frame_chunk(out.data() + start, "IDAT", part);
  }
  const std::size_t start = out.size();
  out.resize(start + 12);
  frame_chunk(out.data() + start, "IEND", 0);
  return out;
}

}  // namespace

Result<std::vector<uint8_t>> encode_png(const Image& image) {
  if (image.is_empty()) return fail("The image to encode as PNG is empty");
  if (image.width > max_png_side || image.height > max_png_side) {
    return fail("The image is too large for a PNG file");
  }
  if (!image.is_consistent()) return fail("The image's pixels do not match its size");
  try {
    return encode(image);
  } catch (const std::bad_alloc&) {
    return fail("Not enough memory to encode the PNG image");
  }
}

}  // namespace tessivo

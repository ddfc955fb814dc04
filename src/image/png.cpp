#include "image/png.h"

#include <emmintrin.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "image/deflate_join.h"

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
// filtered RGB bytes a row). `scratch` holds two rows with their padding, the padding zero.
void filter_rows(const Image& image, uint32_t first, uint32_t end, uint8_t* scratch, uint8_t* out) {
  const std::size_t n = std::size_t{image.width} * 3;
  const std::size_t stride = n + 2 * row_pad;
  uint8_t* current = scratch + row_pad;
  uint8_t* above = current + stride;
  const std::size_t source_stride = std::size_t{image.width} * 4;
  const uint8_t* source = image.pixels.data() + first * source_stride;
  if (first > 0) {
    bgra_to_rgb(source - source_stride, above, image.width);
  } else {
    std::memset(above, 0, n);
  }
  for (uint32_t y = first; y < end; ++y, source += source_stride, out += n + 1) {
    bgra_to_rgb(source, current, image.width);
    const Filter f = best_filter(current, above, n);
    *out = f;
    apply_filter(f, current, above, n, out + 1);
    std::swap(current, above);
  }
}

constexpr std::size_t max_stored_block = 65535;

// The size of `size` bytes as stored (uncompressed) deflate blocks, 5 bytes before each.
std::size_t stored_size(std::size_t size) {
  return size + 5 * std::max<std::size_t>(1, (size + max_stored_block - 1) / max_stored_block);
}

// Writes `data` as stored blocks, the last of them marked as the stream's last when `last`.
std::size_t store(const uint8_t* data, std::size_t size, bool last, uint8_t* out) {
  uint8_t* at = out;
  do {
    const std::size_t part = std::min(size, max_stored_block);
    size -= part;
    at[0] = last && size == 0 ? 1 : 0;
    at[1] = uint8_t(part), at[2] = uint8_t(part >> 8);
    at[3] = uint8_t(~at[1]), at[4] = uint8_t(~at[2]);
    std::memcpy(at + 5, data, part);
    at += 5 + part;
    data += part;
  } while (size > 0);
  return std::size_t(at - out);
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// A band of rows, compressed on its own into raw deflate blocks that the next band's can
// follow (the last band's blocks end the stream).
struct Band {
  uint32_t first = 0, end = 0;  // rows
  std::size_t raw_size = 0;     // of the filtered rows
  uint32_t adler = 1;           // of the filtered rows
  std::unique_ptr<uint8_t[]> deflated;
  std::size_t size = 0;
};

Compressor make_compressor(int level) {
  Compressor c(libdeflate_alloc_compressor(level));
  if (!c) throw std::bad_alloc();
  return c;
}

// How many of the bytes are zero.
std::size_t count_zeros(const uint8_t* data, std::size_t size) {
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  __m128i sums = zero;
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i zeros = _mm_and_si128(_mm_cmpeq_epi8(load(data + i), zero), one);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(zeros, zero));
  }
  alignas(16) uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
  std::size_t count = std::size_t(lanes[0] + lanes[1]);
  for (; i < size; ++i) count += data[i] == 0;
  return count;
}

// What one thread needs to filter and compress bands: its compressors and buffers, kept from
// band to band.
class BandEncoder {
 public:
  BandEncoder(const Image& image, std::size_t max_raw_size)
      : image_(image),
        fastest_(make_compressor(1)),
        scratch_(new uint8_t[2 * (std::size_t{image.width} * 3 + 2 * row_pad)]()),
        filtered_(new uint8_t[max_raw_size]),
        deflated_(new uint8_t[stored_size(max_raw_size) + 5]) {}  // 5 for the join

  // The band's rows deflated, or stored when that comes out no smaller. Rows that filter to
  // mostly zeros (flat areas, text on a plain ground) go to libdeflate's level 2, whose matcher
  // is both faster and tighter on their long matches; all else to level 1, which is several
  // times faster than level 2 on photographs and fine noise.
  void encode(Band& band, bool last) {
    filter_rows(image_, band.first, band.end, scratch_.get(), filtered_.get());
    band.raw_size = (std::size_t{image_.width} * 3 + 1) * (band.end - band.first);
    band.adler = libdeflate_adler32(1, filtered_.get(), band.raw_size);
    const bool sparse = count_zeros(filtered_.get(), band.raw_size) * 10 >= band.raw_size * 9;
    if (sparse && !sparse_) sparse_ = make_compressor(2);
    const std::size_t room = stored_size(band.raw_size);
    std::size_t size =
        libdeflate_deflate_compress(sparse ? sparse_.get() : fastest_.get(), filtered_.get(),
                                    band.raw_size, deflated_.get(), room);
    if (size != 0 && !last) {
      size = make_deflate_joinable({deflated_.get(), room + 5}, size).value_or(0);
    }
    if (size == 0) size = store(filtered_.get(), band.raw_size, last, deflated_.get());
    // The buffers serve the thread's next band; the band keeps only what it needs.
    band.deflated.reset(new uint8_t[size]);
    std::memcpy(band.deflated.get(), deflated_.get(), size);
    band.size = size;
  }

 private:
  const Image& image_;
  Compressor fastest_;
  Compressor sparse_;  // made for the first band that needs it
  std::unique_ptr<uint8_t[]> scratch_;
  std::unique_ptr<uint8_t[]> filtered_;
  std::unique_ptr<uint8_t[]> deflated_;
};

uint32_t cores() { return std::max(std::thread::hardware_concurrency(), 1u); }

// More bands than threads: a thread that finishes early (or was held up by another program)
// takes another band, and the bands' buffers stay small enough to stay in the caches.
constexpr std::size_t bands_per_core = 4;

// Cuts the rows into `count` bands of about equal height and encodes them, on up to one thread
// a core (this one among them), taking the bands in turn.
std::vector<Band> encode_bands(const Image& image, uint32_t count) {
  std::vector<Band> bands(count);
  std::size_t max_raw_size = 0;
  for (uint32_t b = 0; b < count; ++b) {
    bands[b].first = uint32_t(uint64_t{image.height} * b / count);
    bands[b].end = uint32_t(uint64_t{image.height} * (b + 1) / count);
    max_raw_size = std::max<std::size_t>(max_raw_size, bands[b].end - bands[b].first);
  }
  max_raw_size *= std::size_t{image.width} * 3 + 1;

  std::atomic<uint32_t> next{0};
  std::atomic<bool> out_of_memory{false};
  const auto work = [&] {
    try {
      BandEncoder encoder(image, max_raw_size);
      for (uint32_t b; (b = next.fetch_add(1)) < count;) encoder.encode(bands[b], b + 1 == count);
    } catch (...) {  // only memory can run out here, and nothing may leave a thread's body
      out_of_memory = true;
    }
  };
  std::vector<std::thread> threads;
  const uint32_t thread_count = std::min(count, cores());
  threads.reserve(thread_count - 1);
  for (uint32_t t = 1; t < thread_count; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the bands
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  // A thread that ran out of memory may have left its band unfinished.
  if (out_of_memory) throw std::bad_alloc();
  return bands;
}

// The Adler-32 of two byte sequences joined, from theirs and the second one's length. The
// result depends on that length only modulo 65521, which keeps it within z_off_t everywhere.
uint32_t combine_adler(uint32_t first, uint32_t second, std::size_t second_size) {
  return uint32_t(adler32_combine(first, second, z_off_t(second_size % 65521)));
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

// Copies pieces of the zlib stream into the data of the IDAT chunks, which are laid out one
// after the other from `out`, each of max_chunk bytes but the last.
class IdatWriter {
 public:
  explicit IdatWriter(uint8_t* out) : out_(out) {}
  void write(const uint8_t* data, std::size_t size) {
    while (size > 0) {
      const std::size_t part = std::min(size, max_chunk - written_ % max_chunk);
      const std::size_t chunk = written_ / max_chunk;
      std::memcpy(out_ + chunk * (max_chunk + 12) + 8 + written_ % max_chunk, data, part);
      written_ += part, data += part, size -= part;
    }
  }

 private:
  uint8_t* out_;
  std::size_t written_ = 0;
};

std::vector<uint8_t> encode(const Image& image, uint32_t band_count) {
  const std::vector<Band> bands = encode_bands(image, band_count);
  std::size_t zlib = 2 + 4;
  uint32_t adler = bands[0].adler;
  for (std::size_t b = 0; b < bands.size(); ++b) {
    zlib += bands[b].size;
    if (b > 0) adler = combine_adler(adler, bands[b].adler, bands[b].raw_size);
  }
  const std::size_t idat_count = (zlib + max_chunk - 1) / max_chunk;
  std::vector<uint8_t> out(signature_and_header + zlib + 12 * idat_count + 12);
  write_signature_and_header(out.data(), image);

  uint8_t* const idat = out.data() + signature_and_header;
  IdatWriter writer(idat);
  // Deflate with a 32 KiB window; the level it names (fastest) is a hint that readers ignore.
  static constexpr uint8_t zlib_header[2] = {0x78, 0x01};
  writer.write(zlib_header, 2);
  for (const Band& band : bands) writer.write(band.deflated.get(), band.size);
  uint8_t checksum[4];
  put32(checksum, adler);
  writer.write(checksum, 4);
  for (std::size_t c = 0; c < idat_count; ++c) {
    frame_chunk(idat + c * (max_chunk + 12), "IDAT", std::min(max_chunk, zlib - c * max_chunk));
  }
  frame_chunk(idat + zlib + 12 * idat_count, "IEND", 0);
  return out;
}

Result<std::vector<uint8_t>> checked_encode(const Image& image, uint32_t band_count) {
  if (image.is_empty()) return fail("The image to encode as PNG is empty");
  if (image.width > max_png_side || image.height > max_png_side) {
    return fail("The image is too large for a PNG file");
  }
  if (!image.is_consistent()) return fail("The image's pixels do not match its size");
  try {
    return encode(image, std::clamp(band_count, 1u, image.height));
  } catch (const std::bad_alloc&) {
    return fail("Not enough memory to encode the PNG image");
  }
}

}  // namespace

uint32_t png_band_count(uint32_t width, uint32_t height) {
  if (height < 512) return 1;
  // Each band holds at least 32 rows and 256 KiB of image data.
  const std::size_t row_bytes = std::size_t{width} * 3 + 1;
  const std::size_t min_rows = std::max<std::size_t>(32, ((256 << 10) + row_bytes - 1) / row_bytes);
  return uint32_t(std::clamp<std::size_t>(height / min_rows, 1, bands_per_core * cores()));
}

Result<std::vector<uint8_t>> encode_png(const Image& image) {
  return checked_encode(image, png_band_count(image.width, image.height));
}

Result<std::vector<uint8_t>> encode_png_in_bands(const Image& image, uint32_t bands) {
  return checked_encode(image, bands);
}

}  // namespace tessivo

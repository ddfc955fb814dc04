// Raw deflate streams from zlib and libdeflate, walked to their end and joined; zlib's inflate
// is the judge of every result.
#include "image/deflate_join.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tessivo {
namespace {

using Bytes = std::vector<uint8_t>;

struct Compressor {
  const char* name;
  Bytes (*compress)(const Bytes&);
};

Bytes zlib_raw(const Bytes& data, int level, int strategy, int flush = Z_FINISH) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  Bytes out(deflateBound(&z, uLong(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, flush), flush == Z_FINISH ? Z_STREAM_END : Z_OK);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

Bytes libdeflate_raw(const Bytes& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  EXPECT_FALSE(out.empty());
  return out;
}

// Stored, fixed and dynamic blocks, a code for every byte or for runs only, from both libraries.
const Compressor compressors[] = {
    {"zlib stored", [](const Bytes& d) { return zlib_raw(d, 0, Z_DEFAULT_STRATEGY); }},
    {"zlib fixed", [](const Bytes& d) { return zlib_raw(d, 6, Z_FIXED); }},
    {"zlib level 1", [](const Bytes& d) { return zlib_raw(d, 1, Z_DEFAULT_STRATEGY); }},
    {"zlib level 9", [](const Bytes& d) { return zlib_raw(d, 9, Z_DEFAULT_STRATEGY); }},
    {"zlib huffman only", [](const Bytes& d) { return zlib_raw(d, 6, Z_HUFFMAN_ONLY); }},
    {"zlib runs", [](const Bytes& d) { return zlib_raw(d, 6, Z_RLE); }},
    {"libdeflate stored", [](const Bytes& d) { return libdeflate_raw(d, 0); }},
    {"libdeflate level 1", [](const Bytes& d) { return libdeflate_raw(d, 1); }},
    {"libdeflate level 6", [](const Bytes& d) { return libdeflate_raw(d, 6); }},
    {"libdeflate level 12", [](const Bytes& d) { return libdeflate_raw(d, 12); }},
};

// Nothing, one byte, text over several blocks, noise, long runs (the longest matches) and a
// little of everything.
std::vector<Bytes> inputs() {
  std::mt19937 rng(7);
  Bytes text, noise(70000), mixed;
  static const char* words[] = {"band ", "row ", "filter ", "picture ", "deflate ", "stream "};
  while (text.size() < 200000) {
    const std::string word = words[rng() % 6];
    text.insert(text.end(), word.begin(), word.end());
  }
  for (uint8_t& b : noise) b = uint8_t(rng());
  for (int i = 0; i < 5000; ++i) {
    const int run = int(rng() % 300);
    mixed.insert(mixed.end(), run, uint8_t(rng() % 4));
    mixed.push_back(uint8_t(rng()));
  }
  return {Bytes{}, Bytes{'A'}, text, noise, Bytes(300000, 0), mixed};
}

// The raw stream inflated, with where zlib saw it end (in bits), or nothing when it is not one
// whole stream.
struct Inflated {
  Bytes data;
  uint64_t end_bit = 0;
};

std::optional<Inflated> inflate_raw(const Bytes& stream, std::size_t size) {
  Inflated out;
  out.data.resize(size + 1);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = uInt(stream.size());
  z.next_out = out.data.data();
  z.avail_out = uInt(out.data.size());
  // Block by block up to the end code of the last block, where data_type holds how many bits
  // of the last byte read are left over; then to the end.
  int rc = Z_OK;
  while (rc == Z_OK && (z.data_type & (128 | 64)) != (128 | 64)) rc = inflate(&z, Z_BLOCK);
  out.end_bit = 8 * uint64_t(stream.size() - z.avail_in) - uint64_t(z.data_type & 7);
  if (rc == Z_OK) rc = inflate(&z, Z_FINISH);
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0 && z.total_out == size;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  out.data.resize(size);
  return out;
}

TEST(FindDeflateEnd, EndsWhereZlibEndsForEveryKindOfBlock) {
  for (const Compressor& c : compressors) {
    for (const Bytes& input : inputs()) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(input.size()) + " bytes");
      const Bytes stream = c.compress(input);
      const auto end = find_deflate_end(stream);
      ASSERT_TRUE(end.has_value());
      const auto inflated = inflate_raw(stream, input.size());
      ASSERT_TRUE(inflated.has_value());
      EXPECT_EQ(end->end, inflated->end_bit);
      EXPECT_LE(end->last_block + 3, end->end);
      EXPECT_TRUE(stream[end->last_block / 8] >> (end->last_block % 8) & 1);
    }
  }
}

TEST(MakeDeflateJoinable, JoinedStreamsInflateToTheJoinedData) {
  const std::vector<Bytes> pieces = inputs();
  const std::size_t n = std::size(compressors);
  // Each round compresses the pieces with other libraries and settings, so that every kind of
  // block is followed by every other.
  for (std::size_t round = 0; round < n; ++round) {
    SCOPED_TRACE(compressors[round].name);
    Bytes joined, expected;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      Bytes stream = compressors[(p + round) % n].compress(pieces[p]);
      if (p + 1 < pieces.size()) {
        const std::size_t size = stream.size();
        stream.resize(size + 5);
        const auto joinable = make_deflate_joinable(stream, size);
        ASSERT_TRUE(joinable.has_value()) << compressors[(p + round) % n].name;
        stream.resize(*joinable);
        EXPECT_LE(*joinable, size + 5);
        EXPECT_EQ(Bytes(stream.end() - 4, stream.end()), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
      }
      joined.insert(joined.end(), stream.begin(), stream.end());
      expected.insert(expected.end(), pieces[p].begin(), pieces[p].end());
    }
    const auto inflated = inflate_raw(joined, expected.size());
    ASSERT_TRUE(inflated.has_value());
    EXPECT_EQ(inflated->data, expected);
  }
}

TEST(MakeDeflateJoinable, AJoinableStreamIsNoLongerWholeOnItsOwn) {
  const Bytes input = inputs()[2];
  Bytes stream = libdeflate_raw(input, 1);
  const std::size_t size = stream.size();
  stream.resize(size + 5);
  stream.resize(*make_deflate_joinable(stream, size));
  EXPECT_FALSE(inflate_raw(stream, input.size()).has_value());  // its last block is not marked
  stream.insert(stream.end(), {0x03, 0x00});  // an empty last block with fixed codes
  const auto inflated = inflate_raw(stream, input.size());
  ASSERT_TRUE(inflated.has_value());
  EXPECT_EQ(inflated->data, input);
}

TEST(FindDeflateEnd, RefusesWhatIsNotOneWholeStream) {
  const Bytes whole = libdeflate_raw(inputs()[2], 6);
  Bytes cut(whole.begin(), whole.end() - 1), longer = whole;
  longer.push_back(0);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"nothing", {}},
      {"cut short", cut},
      {"a byte after its end", longer},
      {"reserved block type", {0x07}},
      {"no last block", zlib_raw(inputs()[2], 6, Z_DEFAULT_STRATEGY, Z_SYNC_FLUSH)},
      {"stored length without its complement", {0x01, 0x01, 0x00, 0x00, 0x00, 'x'}},
      {"stored block cut short", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b'}},
      {"288 literal codes", {0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"dynamic codes all zero", {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(find_deflate_end(c.bytes).has_value());
    Bytes buffer = c.bytes;
    const std::size_t size = buffer.size();
    buffer.resize(size + 5, 0xAA);
    EXPECT_FALSE(make_deflate_joinable(buffer, size).has_value());
  }
}

TEST(MakeDeflateJoinable, LeavesTheStreamAloneWithoutRoomForTheEmptyBlock) {
  // The empty block takes 4 or 5 bytes, by where the last block ends in its byte.
  for (const Compressor& c : compressors) {
    for (const Bytes& input : inputs()) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(input.size()) + " bytes");
      const Bytes whole = c.compress(input);
      Bytes roomy = whole;
      roomy.resize(whole.size() + 5);
      const std::size_t needed = *make_deflate_joinable(roomy, whole.size()) - whole.size();
      EXPECT_GE(needed, 4u);
      for (std::size_t room = 0; room < needed; ++room) {
        Bytes buffer = whole;
        buffer.resize(whole.size() + room, 0xAA);
        const Bytes before = buffer;
        EXPECT_FALSE(make_deflate_joinable(buffer, whole.size()).has_value());
        EXPECT_EQ(buffer, before);
      }
    }
  }
}

}  // namespace
}  // namespace tessivo

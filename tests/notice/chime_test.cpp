#include "notice/chime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace tessivo {
namespace {

std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t i) {
  return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<std::uint32_t>(b[i + 3]) << 24;
}
std::int16_t sample_at(const std::vector<std::uint8_t>& wav, std::size_t n) {
  return static_cast<std::int16_t>(wav[44 + 2 * n] | wav[44 + 2 * n + 1] << 8);
}

TEST(Chime, HeaderDescribesSixteenBitMonoPcm) {
  const std::vector<std::uint8_t> wav = listening_chime();
  ASSERT_EQ(wav.size(), 15478u);
  const std::uint8_t header[44] = {'R', 'I', 'F',  'F',  0x6E, 0x3C, 0,    0,    'W',  'A', 'V',
                                   'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,   0,
                                   1,   0,   0x44, 0xAC, 0,    0,    0x88, 0x58, 0x01, 0,   2,
                                   0,   16,  0,    'd',  'a',  't',  'a',  0x4A, 0x3C, 0,   0};
  EXPECT_EQ(std::memcmp(wav.data(), header, 44), 0);
  EXPECT_EQ(u32_at(wav, 4), 15434u + 36);
  EXPECT_EQ(u32_at(wav, 40), 15434u);
}

TEST(Chime, TwoEnvelopedTonesWithSilenceBetween) {
  const std::vector<std::uint8_t> wav = listening_chime();
  constexpr std::size_t first = 3087, gap = 661, second = 3969;
  static_assert(first + gap + second == 7717);
  EXPECT_EQ(sample_at(wav, 0), 0);
  EXPECT_EQ(sample_at(wav, first + gap), 0);
  for (std::size_t n = first; n < first + gap; ++n) ASSERT_EQ(sample_at(wav, n), 0) << n;

  // Against a reference in double precision: single precision may differ by one step.
  auto reference = [](double f, std::size_t n, std::size_t length) {
    const double v = std::sin(n * (f * 2 * std::numbers::pi) / 44100) *
                     std::sin(n * std::numbers::pi / length) * 0.2 * 32767;
    return static_cast<int>(v);
  };
  int peak = 0;
  for (std::size_t n = 0; n < first; ++n) {
    ASSERT_NEAR(sample_at(wav, n), reference(784, n, first), 1) << n;
    peak = std::max(peak, std::abs(int{sample_at(wav, n)}));
  }
  for (std::size_t n = 0; n < second; ++n) {
    ASSERT_NEAR(sample_at(wav, first + gap + n), reference(1175, n, second), 1) << n;
  }
  EXPECT_LE(peak, 6554);  // one fifth of full scale
  EXPECT_GE(peak, 6400);
}

TEST(Chime, KeptBytesAreTheBuiltOnes) {
  const auto kept = listening_sound_wav();
  const std::vector<std::uint8_t> built = listening_chime();
  ASSERT_EQ(kept.size(), built.size());
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), built.begin()));
  EXPECT_EQ(listening_sound_wav().data(), kept.data());
}

}  // namespace
}  // namespace tessivo

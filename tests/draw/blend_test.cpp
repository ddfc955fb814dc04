// The row blend that draws pixmaps onto pixmaps, four pixels at a time where it can, against
// source-over pixel by pixel.
#include "draw/blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tessivo {
namespace {

TEST(OverRowTest, MatchesOverPixelByPixel) {
  std::mt19937 random(7);
  for (const int count : {1, 3, 4, 5, 17, 64}) {
    std::vector<uint32_t> src(static_cast<size_t>(count));
    std::vector<uint32_t> dst(src.size());
    for (int i = 0; i < count; ++i) {
      // Every kind of source: transparent, opaque, premultiplied and not.
      const uint32_t kind = random() % 4;
      const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
      const uint32_t limit = kind == 3 ? 256 : a + 1;
      src[size_t(i)] =
          a << 24 | (random() % limit) << 16 | (random() % limit) << 8 | random() % limit;
      dst[size_t(i)] = uint32_t(random());
    }
    std::vector<uint32_t> expected(dst);
    for (int i = 0; i < count; ++i) {
      if (src[size_t(i)] != 0) expected[size_t(i)] = blend::over(dst[size_t(i)], src[size_t(i)]);
    }
    blend::over_row(reinterpret_cast<uint8_t*>(dst.data()),
                    reinterpret_cast<const uint8_t*>(src.data()), count);
    EXPECT_EQ(dst, expected) << count;
  }
}

}  // namespace
}  // namespace tessivo

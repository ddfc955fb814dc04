// The rasteriser's coverage: exact areas, bounds, symmetry, refusals and the pixel format.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "draw/painter.h"
#include "draw_test_util.h"

namespace tessivo {
namespace {

using test::alpha_at;
using test::covered_area;
using test::kBlack;
using test::make_pixmap;
using test::word_at;

TEST(Pixmap, RefusesSidesWithoutPixelsOrTooLarge) {
  EXPECT_FALSE(Pixmap::create(0, 10));
  EXPECT_FALSE(Pixmap::create(10, 0));
  EXPECT_FALSE(Pixmap::create(-1, 10));
  EXPECT_FALSE(Pixmap::create(kMaxPixmapSide + 1, 1));
  const auto p = Pixmap::create(3, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->stride(), 12);
  for (size_t i = 0; i < p->size_bytes(); ++i) EXPECT_EQ(p->data()[i], 0);
}

TEST(Pixmap, BorrowsMemoryWithItsStride) {
  std::vector<uint8_t> memory(5 * 24, 0xEE);
  EXPECT_FALSE(PixmapView::borrow(nullptr, 4, 5, 24));
  EXPECT_FALSE(PixmapView::borrow(memory.data(), 4, 5, 15));
  EXPECT_FALSE(PixmapView::borrow(memory.data(), 0, 5, 24));
  const auto view = PixmapView::borrow(memory.data(), 4, 5, 24);
  ASSERT_TRUE(view);
  Painter painter(*view);
  ASSERT_TRUE(painter.fill_rect(-10, -10, 100, 100, kBlack));
  for (int y = 0; y < 5; ++y) {
    for (int i = 0; i < 24; ++i) {
      // The 16 bytes of the row's pixels are painted; the padding after them is not.
      EXPECT_EQ(memory[y * 24 + i], i < 16 ? (i % 4 == 3 ? 255 : 0) : 0xEE) << y << "," << i;
    }
  }
}

TEST(Pixmap, ClonesItsBytes) {
  auto p = make_pixmap(4, 4);
  Painter(p.view()).fill_rect(1, 1, 2, 2, Rgba{10, 20, 30, 255});
  const auto copy = p.clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(std::memcmp(copy->data(), p.data(), p.size_bytes()), 0);
}

TEST(Colour, LandsAsPremultipliedBgra) {
  auto p = make_pixmap(4, 1);
  Painter painter(p.view());
  ASSERT_TRUE(painter.fill_rect(0, 0, 1, 1, Rgba{0xE5, 0x39, 0x35, 0xFF}));
  ASSERT_TRUE(painter.fill_rect(1, 0, 1, 1, Rgba{0xE5, 0x39, 0x35, 0x80}));
  ASSERT_TRUE(painter.fill_rect(2, 0, 1, 1, Rgba::from_word(0x80FF0000u)));
  const uint8_t opaque[4] = {0x35, 0x39, 0xE5, 0xFF};
  EXPECT_EQ(std::memcmp(p.pixel(0, 0), opaque, 4), 0);
  // round(c x 128 / 255)
  const uint8_t half[4] = {0x1B, 0x1D, 0x73, 0x80};
  EXPECT_EQ(std::memcmp(p.pixel(1, 0), half, 4), 0);
  const uint8_t blue[4] = {0x80, 0, 0, 0x80};
  EXPECT_EQ(std::memcmp(p.pixel(2, 0), blue, 4), 0);
  EXPECT_EQ(word_at(p, 3, 0), 0u);
}

TEST(Colour, BlendsSourceOverPremultiplied) {
  auto p = make_pixmap(2, 1);
  Painter painter(p.view());
  painter.fill_rect(0, 0, 2, 1, Rgba{0, 0, 200, 255});
  // Half-transparent white over opaque blue, fully and half covered.
  painter.fill_rect(0, 0, 1.5, 1, Rgba{255, 255, 255, 128});
  const uint8_t* full = p.pixel(0, 0);
  EXPECT_EQ(full[0], 128 + 200 - 100);  // 128 + 200 - round(200 x 128 / 255)
  EXPECT_EQ(full[1], 128);
  EXPECT_EQ(full[3], 255);
  const uint8_t* half = p.pixel(1, 0);
  // Coverage 128 (half a pixel): the source scales to 64; 64 + 200 - round(200 x 64 / 255).
  EXPECT_EQ(half[0], 64 + 200 - 50);
  EXPECT_EQ(half[1], 64);
  EXPECT_EQ(half[3], 255);
}

// Each case: what is drawn, and the exact alpha of every pixel of a 12 x 12 pixmap.
struct ExactCase {
  const char* name;
  void (*draw)(Painter&);
  uint8_t (*alpha)(int x, int y);
};

const ExactCase kExactCases[] = {
    {"integer rectangle has no soft edge", [](Painter& p) { p.fill_rect(2, 3, 5, 4, kBlack); },
     [](int x, int y) -> uint8_t { return x >= 2 && x < 7 && y >= 3 && y < 7 ? 255 : 0; }},
    {"1 px stroke on a half-pixel line covers one row",
     [](Painter& p) {
       PathBuilder b;
       b.move_to(1, 5.5);
       b.line_to(10, 5.5);
       p.stroke_path(*b.finish(), Stroke::solid(1, LineCap::Butt, LineJoin::Miter), kBlack);
     },
     [](int x, int y) -> uint8_t { return y == 5 && x >= 1 && x < 10 ? 255 : 0; }},
    {"2 px stroke on a whole-pixel line covers two rows",
     [](Painter& p) {
       PathBuilder b;
       b.move_to(3, 2);
       b.line_to(3, 9);
       p.stroke_path(*b.finish(), Stroke::solid(2, LineCap::Butt, LineJoin::Miter), kBlack);
     },
     [](int x, int y) -> uint8_t { return (x == 2 || x == 3) && y >= 2 && y < 9 ? 255 : 0; }},
    {"half-pixel edges cover half", [](Painter& p) { p.fill_rect(2.5, 4, 3, 2, kBlack); },
     [](int x, int y) -> uint8_t {
       if (y < 4 || y >= 6 || x < 2 || x > 5) return 0;
       return x == 2 || x == 5 ? 128 : 255;
     }},
    {"a quarter-pixel square covers a quarter",
     [](Painter& p) { p.fill_rect(4.25, 4.25, 0.5, 0.5, kBlack); },
     [](int x, int y) -> uint8_t { return x == 4 && y == 4 ? 64 : 0; }},
    {"a diagonal halves the pixels it cuts",
     [](Painter& p) {
       PathBuilder b;
       b.move_to(0, 0);
       b.line_to(8, 0);
       b.line_to(0, 8);
       b.close();
       p.fill_path(*b.finish(), kBlack);
     },
     [](int x, int y) -> uint8_t {
       if (x + y < 7) return 255;
       return x + y == 7 ? 128 : 0;
     }},
    {"a closed square stroke has full corners",
     [](Painter& p) {
       p.stroke_path(*rect_path(2, 2, 6, 6), Stroke::solid(2, LineCap::Butt, LineJoin::Miter),
                     kBlack);
     },
     [](int x, int y) -> uint8_t {
       const bool outer = x >= 1 && x < 9 && y >= 1 && y < 9;
       const bool inner = x >= 3 && x < 7 && y >= 3 && y < 7;
       return outer && !inner ? 255 : 0;
     }},
    {"overlapping subpaths count once under the non-zero rule",
     [](Painter& p) {
       PathBuilder b;
       b.add_rect(1, 1, 6, 6);
       b.add_rect(4, 4, 6, 6);
       p.fill_path(*b.finish(), kBlack);
     },
     [](int x, int y) -> uint8_t {
       return (x >= 1 && x < 7 && y >= 1 && y < 7) || (x >= 4 && x < 10 && y >= 4 && y < 10) ? 255
                                                                                             : 0;
     }},
    {"a subpath wound the other way cuts a hole",
     [](Painter& p) {
       PathBuilder b;
       b.add_rect(1, 1, 9, 9);
       b.move_to(3, 3);
       b.line_to(3, 8);
       b.line_to(8, 8);
       b.line_to(8, 3);
       b.close();
       p.fill_path(*b.finish(), kBlack);
     },
     [](int x, int y) -> uint8_t {
       const bool outer = x >= 1 && x < 10 && y >= 1 && y < 10;
       const bool hole = x >= 3 && x < 8 && y >= 3 && y < 8;
       return outer && !hole ? 255 : 0;
     }},
    {"a shape far beyond the pixmap covers all of it",
     [](Painter& p) { p.fill_rect(-1e9, -1e9, 2e9, 2e9, kBlack); },
     [](int, int) -> uint8_t { return 255; }},
    {"a shape crossing the left and right edges is clipped exactly",
     [](Painter& p) { p.fill_rect(-50.5, 3, 100, 2, kBlack); },
     [](int, int y) -> uint8_t { return y == 3 || y == 4 ? 255 : 0; }},
    {"the part of a shape past the bottom is cut off",
     [](Painter& p) { p.fill_rect(5, 10, 2, 1e6, kBlack); },
     [](int x, int y) -> uint8_t { return (x == 5 || x == 6) && y >= 10 ? 255 : 0; }},
};

void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.name; }

class ExactCoverage : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactCoverage, MatchesTheArea) {
  auto p = make_pixmap(12, 12);
  Painter painter(p.view());
  GetParam().draw(painter);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      ASSERT_EQ(alpha_at(p, x, y), GetParam().alpha(x, y))
          << GetParam().name << " at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactCoverage, ::testing::ValuesIn(kExactCases));

// Random shapes: every covered pixel lies in the shape's bounds, the rest keep the background.
TEST(Coverage, StaysInsideTheBounds) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-20, 120);
  std::uniform_real_distribution<double> width(0.2, 12);
  for (int round = 0; round < 300; ++round) {
    auto p = make_pixmap(100, 100);
    test::fill_words(p, test::kSentinel);
    PathBuilder b;
    b.move_to(coord(rng), coord(rng));
    const int kind = round % 3;
    if (kind == 0) b.line_to(coord(rng), coord(rng));
    if (kind == 1) b.quad_to(coord(rng), coord(rng), coord(rng), coord(rng));
    if (kind == 2)
      b.cubic_to(coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng));
    b.line_to(coord(rng), coord(rng));
    const Path path = *b.finish();
    const bool stroked = round % 2 == 0;
    Stroke stroke = Stroke::solid(width(rng), round % 4 < 2 ? LineCap::Round : LineCap::Butt,
                                  round % 8 < 4 ? LineJoin::Round : LineJoin::Miter);
    if (round % 5 == 0) stroke.dashes = {5, 3};
    Painter painter(p.view());
    if (stroked) {
      ASSERT_TRUE(painter.stroke_path(path, stroke, kBlack));
    } else {
      painter.fill_path(path, kBlack);
    }
    BoundsF box = path.bounds();
    const double reach =
        stroked ? stroke.width / 2 * (stroke.join == LineJoin::Miter ? stroke.miter_limit : 1) : 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        const bool inside = x + 1 > box.left - reach && x < box.right + reach &&
                            y + 1 > box.top - reach && y < box.bottom + reach;
        if (!inside) {
          ASSERT_EQ(word_at(p, x, y), test::kSentinel) << round << ": " << x << "," << y;
        }
      }
    }
  }
}

TEST(Coverage, FillsTheInteriorOpaqueAndExactly) {
  // A circle: pixels wholly inside (by more than the flattening) are the colour exactly; pixels
  // wholly outside are untouched.
  const double cx = 40.3, cy = 37.8, r = 29.4;
  auto p = make_pixmap(80, 80);
  test::fill_words(p, test::kSentinel);
  Painter painter(p.view());
  ASSERT_TRUE(painter.fill_path(*circle_path(cx, cy, r), Rgba{0x2F, 0x6F, 0xEB, 255}));
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      double nearest = INFINITY, farthest = 0;
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const double d = std::hypot(x + dx - cx, y + dy - cy);
        farthest = std::max(farthest, d);
      }
      const double px = std::clamp(cx, double(x), x + 1.0), py = std::clamp(cy, double(y), y + 1.0);
      nearest = std::hypot(px - cx, py - cy);
      if (farthest < r - kFlatness) {
        ASSERT_EQ(word_at(p, x, y), 0xFF2F6FEBu) << x << "," << y;
      }
      if (nearest > r) {
        ASSERT_EQ(word_at(p, x, y), test::kSentinel) << x << "," << y;
      }
    }
  }
}

TEST(Coverage, SumsToTheShapesArea) {
  struct Case {
    const char* name;
    std::optional<Path> path;
    double area;
    double tolerance;
  };
  PathBuilder tri;
  tri.move_to(3.3, 4.1);
  tri.line_to(71.9, 12.6);
  tri.line_to(20.2, 66.7);
  tri.close();
  const double triangle = std::abs((71.9 - 3.3) * (66.7 - 4.1) - (20.2 - 3.3) * (12.6 - 4.1)) / 2;
  const Case cases[] = {
      // Straight edges: exact but for the rounding of each pixel's coverage to a byte.
      {"triangle", tri.finish(), triangle, 0.5},
      {"rectangle", rect_path(2.37, 5.81, 61.4, 33.33), 61.4 * 33.33, 0.5},
      // Curves lose the slivers between the curve and its chords, each within kFlatness:
      // about two thirds of kFlatness times the perimeter (161 px) at most.
      {"oval", oval_path(4.5, 6.25, 60.1, 41.7), std::numbers::pi * 30.05 * 20.85,
       kFlatness * 161 * 2 / 3},
  };
  for (const Case& c : cases) {
    auto p = make_pixmap(80, 80);
    ASSERT_TRUE(Painter(p.view()).fill_path(*c.path, kBlack)) << c.name;
    EXPECT_NEAR(covered_area(p), c.area, c.tolerance) << c.name;
  }
}

// A shape drawn through a mirror equals the mirror image of the shape.
TEST(Coverage, IsSymmetricUnderMirrors) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(2, 58);
  for (int round = 0; round < 40; ++round) {
    PathBuilder b;
    b.move_to(coord(rng), coord(rng));
    b.cubic_to(coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng));
    b.line_to(coord(rng), coord(rng));
    b.close();
    const Path path = *b.finish();
    const Stroke stroke = Stroke::solid(3.7, LineCap::Round, LineJoin::Round);
    const Transform mirrors[2] = {{-1, 0, 0, 1, 60, 0}, {1, 0, 0, -1, 0, 60}};
    for (int m = 0; m < 2; ++m) {
      auto plain = make_pixmap(60, 60);
      auto mirrored = make_pixmap(60, 60);
      if (round % 2) {
        Painter(plain.view()).fill_path(path, kBlack);
        Painter(mirrored.view()).fill_path(path, kBlack, mirrors[m]);
      } else {
        Painter(plain.view()).stroke_path(path, stroke, kBlack);
        Painter(mirrored.view()).stroke_path(path, stroke, kBlack, mirrors[m]);
      }
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
          const int mx = m == 0 ? 59 - x : x;
          const int my = m == 0 ? y : 59 - y;
          // Edge crossings are kept in 1/256 pixel, rounded down along the edge's own
          // direction: a mirror may move each crossing by one step, and a pixel holds two.
          ASSERT_NEAR(alpha_at(plain, x, y), alpha_at(mirrored, mx, my), 2)
              << round << "/" << m << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Coverage, SurvivesAScribbleInsideOnePixel) {
  // One small square traced 40000 times without lifting the pen: every loop adds area of the
  // same sign to the same cell, more than 32 bits hold.
  PathBuilder b;
  b.move_to(10.2, 10.1);
  for (int i = 0; i < 40000; ++i) {
    b.line_to(10.8, 10.1);
    b.line_to(10.8, 10.9);
    b.line_to(10.2, 10.9);
    b.line_to(10.2, 10.1);
  }
  auto p = make_pixmap(20, 20);
  test::fill_words(p, test::kSentinel);
  ASSERT_TRUE(Painter(p.view()).fill_path(*b.finish(), kBlack));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      if (x != 10 || y != 10) {
        ASSERT_EQ(word_at(p, x, y), test::kSentinel) << x << "," << y;
      }
    }
  }
  // The winding's magnitude, not its clamp, is what the area adds up: the pixel comes out full.
  EXPECT_EQ(word_at(p, 10, 10), 0xFF000000u);
}

TEST(Coverage, SameUnderTranslationByWholePixels) {
  auto a = make_pixmap(64, 64);
  auto b = make_pixmap(64, 64);
  const Path path = *oval_path(3.3, 4.7, 30.2, 21.9);
  Painter(a.view()).fill_path(path, kBlack);
  Painter(b.view()).fill_path(path, kBlack, Transform::translate(17, 23));
  for (int y = 0; y + 23 < 64; ++y) {
    for (int x = 0; x + 17 < 64; ++x) ASSERT_EQ(alpha_at(a, x, y), alpha_at(b, x + 17, y + 23));
  }
}

TEST(Refusals, ChangeNothing) {
  struct Case {
    const char* name;
    bool (*draw)(Painter&);
  };
  const Case cases[] = {
      {"fill without area",
       [](Painter& p) {
         PathBuilder b;
         b.move_to(1, 5);
         b.line_to(20, 5);
         return p.fill_path(*b.finish(), kBlack);
       }},
      {"stroke of one point",
       [](Painter& p) {
         PathBuilder b;
         b.move_to(5, 5);
         b.line_to(5, 5);
         return p.stroke_path(*b.finish(), Stroke::solid(4, LineCap::Round, LineJoin::Round),
                              kBlack);
       }},
      {"stroke width 0",
       [](Painter& p) {
         return p.stroke_path(*rect_path(2, 2, 5, 5),
                              Stroke::solid(0, LineCap::Butt, LineJoin::Miter), kBlack);
       }},
      {"stroke width NaN",
       [](Painter& p) {
         return p.stroke_path(*rect_path(2, 2, 5, 5),
                              Stroke::solid(NAN, LineCap::Butt, LineJoin::Miter), kBlack);
       }},
      {"negative stroke width",
       [](Painter& p) {
         return p.stroke_path(*rect_path(2, 2, 5, 5),
                              Stroke::solid(-2, LineCap::Butt, LineJoin::Miter), kBlack);
       }},
      {"odd dash pattern",
       [](Painter& p) {
         Stroke s = Stroke::solid(1, LineCap::Butt, LineJoin::Miter);
         s.dashes = {3, 2, 1};
         return p.stroke_path(*rect_path(2, 2, 5, 5), s, kBlack);
       }},
      {"dash pattern of zeros",
       [](Painter& p) {
         Stroke s = Stroke::solid(1, LineCap::Butt, LineJoin::Miter);
         s.dashes = {0, 0};
         return p.stroke_path(*rect_path(2, 2, 5, 5), s, kBlack);
       }},
      {"negative dash",
       [](Painter& p) {
         Stroke s = Stroke::solid(1, LineCap::Butt, LineJoin::Miter);
         s.dashes = {3, -1};
         return p.stroke_path(*rect_path(2, 2, 5, 5), s, kBlack);
       }},
      {"dash offset NaN",
       [](Painter& p) {
         Stroke s = Stroke::solid(1, LineCap::Butt, LineJoin::Miter);
         s.dashes = {3, 1};
         s.dash_offset = NAN;
         return p.stroke_path(*rect_path(2, 2, 5, 5), s, kBlack);
       }},
      {"dashes too many to draw",
       [](Painter& p) {
         Stroke s = Stroke::solid(1, LineCap::Butt, LineJoin::Miter);
         s.dashes = {1e-6, 1e-6};
         return p.stroke_path(*rect_path(2, 2, 5, 5), s, kBlack);
       }},
      {"singular transform",
       [](Painter& p) {
         return p.fill_path(*rect_path(2, 2, 5, 5), kBlack, Transform::scale(0, 1));
       }},
      {"transform with NaN",
       [](Painter& p) {
         return p.fill_path(*rect_path(2, 2, 5, 5), kBlack, Transform::translate(NAN, 0));
       }},
      {"transform overflowing",
       [](Painter& p) {
         return p.fill_path(*rect_path(2, 2, 5, 5), kBlack, Transform::scale(1e300, 1e300));
       }},
      {"results beyond 1e15 px",
       [](Painter& p) { return p.fill_path(*rect_path(0, 0, 5, 2e15), kBlack); }},
      {"pixmap source without pixels",
       [](Painter& p) { return p.draw_pixmap(ConstPixmapView{}, Transform::scale(2, 2)); }},
  };
  for (const Case& c : cases) {
    auto pixmap = make_pixmap(16, 16);
    test::fill_words(pixmap, test::kSentinel);
    Painter painter(pixmap.view());
    EXPECT_FALSE(c.draw(painter)) << c.name;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) ASSERT_EQ(word_at(pixmap, x, y), test::kSentinel) << c.name;
    }
  }
  // A painter without a target refuses everything.
  Painter nowhere;
  EXPECT_FALSE(nowhere.fill_rect(0, 0, 4, 4, kBlack));
  EXPECT_FALSE(nowhere.stroke_path(*rect_path(0, 0, 4, 4), Stroke{}, kBlack));
}

TEST(Refusals, PathsWithoutSegmentsOrFiniteCoordinates) {
  EXPECT_FALSE(PathBuilder().finish());
  PathBuilder only_moves;
  only_moves.move_to(1, 1);
  only_moves.move_to(2, 2);
  EXPECT_FALSE(only_moves.finish());
  PathBuilder no_start;
  no_start.line_to(3, 3);
  EXPECT_FALSE(no_start.finish());
  PathBuilder nan;
  nan.move_to(1, 1);
  nan.line_to(NAN, 3);
  EXPECT_FALSE(nan.finish());
  PathBuilder inf;
  inf.move_to(1, 1);
  inf.cubic_to(2, 2, INFINITY, 0, 4, 4);
  EXPECT_FALSE(inf.finish());
  EXPECT_FALSE(rect_path(0, 0, 0, 5));
  EXPECT_FALSE(rect_path(0, 0, 5, -1));
  EXPECT_FALSE(oval_path(0, 0, NAN, 5));
  EXPECT_FALSE(circle_path(0, 0, 0));
  EXPECT_FALSE(circle_path(0, 0, INFINITY));
  // The builder starts afresh after finish.
  PathBuilder reused;
  reused.move_to(0, 0);
  reused.line_to(NAN, 0);
  EXPECT_FALSE(reused.finish());
  reused.move_to(0, 0);
  reused.line_to(1, 1);
  EXPECT_TRUE(reused.finish());
}

TEST(Paths, CloseThenContinueStartsAtTheClosedStart) {
  PathBuilder b;
  b.move_to(1, 1);
  b.line_to(5, 1);
  b.line_to(5, 5);
  b.close();
  b.line_to(1, 9);
  const Path p = *b.finish();
  const std::vector<PathVerb> verbs(p.verbs().begin(), p.verbs().end());
  EXPECT_EQ(verbs, (std::vector<PathVerb>{PathVerb::Move, PathVerb::Line, PathVerb::Line,
                                          PathVerb::Close, PathVerb::Move, PathVerb::Line}));
  EXPECT_EQ(p.points()[3], (PointF{1, 1}));
}

TEST(Painter, DrawsOutsideThePixmapAsNothing) {
  auto p = make_pixmap(16, 16);
  test::fill_words(p, test::kSentinel);
  Painter painter(p.view());
  EXPECT_TRUE(painter.fill_rect(100, 100, 5, 5, kBlack));
  EXPECT_TRUE(painter.fill_rect(-20, 2, 20, 5, kBlack));  // ends exactly at the left edge
  EXPECT_TRUE(painter.stroke_path(*circle_path(-40, -40, 10), Stroke{}, kBlack));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(word_at(p, x, y), test::kSentinel);
  }
}

TEST(Painter, EachThreadPaintsOnItsOwn) {
  const auto scene = [](Pixmap& p) {
    Painter painter(p.view());
    Stroke dashed = Stroke::solid(3.5, LineCap::Round, LineJoin::Round);
    dashed.dashes = {9, 4};
    for (int i = 0; i < 40; ++i) {
      PathBuilder b;
      b.move_to(5 + i * 3, 10);
      b.cubic_to(90, 20 + i, 10, 100 - i, 120 - i * 2, 120);
      painter.stroke_path(*b.finish(), dashed, Rgba{uint8_t(i * 6), 90, 200, 180});
      painter.fill_path(*circle_path(20 + i * 2.5, 64, 7.3), Rgba{200, uint8_t(i * 5), 30, 100});
    }
  };
  auto expected = make_pixmap(128, 128);
  scene(expected);
  std::vector<Pixmap> results;
  for (int i = 0; i < 4; ++i) results.push_back(make_pixmap(128, 128));
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&r, &scene] { scene(r); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) {
    EXPECT_EQ(std::memcmp(r.data(), expected.data(), expected.size_bytes()), 0);
  }
}

TEST(DrawPixmap, CopiesAtAnOffsetWithClipping) {
  auto source = make_pixmap(4, 3);
  Painter(source.view()).fill_rect(0, 0, 4, 3, Rgba{10, 20, 30, 255});
  std::memset(source.view().pixel(1, 1), 0, 4);  // a transparent pixel leaves the target
  auto target = make_pixmap(6, 6);
  test::fill_words(target, test::kSentinel);
  draw_pixmap(target.view(), source.view(), 4, -1);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool from_source = x >= 4 && y < 2 && !(x == 5 && y == 0);
      ASSERT_EQ(word_at(target, x, y), from_source ? 0xFF0A141Eu : test::kSentinel)
          << x << "," << y;
    }
  }
  // Far offsets touch nothing and cannot wrap.
  draw_pixmap(target.view(), source.view(), INT32_MAX, INT32_MIN);
  draw_pixmap(target.view(), source.view(), INT32_MIN, 0);
  EXPECT_EQ(word_at(target, 0, 0), test::kSentinel);
}

TEST(DrawPixmap, BlendsHalfTransparentSources) {
  auto source = make_pixmap(1, 1);
  const uint8_t half_white[4] = {128, 128, 128, 128};
  std::memcpy(source.data(), half_white, 4);
  auto target = make_pixmap(1, 1);
  Painter(target.view()).fill_rect(0, 0, 1, 1, kBlack);
  draw_pixmap(target.view(), source.view(), 0, 0);
  const uint8_t want[4] = {128, 128, 128, 255};
  EXPECT_EQ(std::memcmp(target.data(), want, 4), 0);
}

TEST(DrawPixmap, TransformsWithBilinearSamplingAndExactBorders) {
  auto source = make_pixmap(2, 2);
  Painter(source.view()).fill_rect(0, 0, 2, 2, Rgba{200, 100, 50, 255});
  // Scaled by 3 onto whole pixels: a 6 x 6 block of the colour, nothing else.
  auto target = make_pixmap(10, 10);
  Painter painter(target.view());
  ASSERT_TRUE(
      painter.draw_pixmap(source.view(), Transform::scale(3, 3).then(Transform::translate(2, 1))));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 1 && y < 7;
      ASSERT_EQ(word_at(target, x, y), inside ? 0xFFC86432u : 0u) << x << "," << y;
    }
  }
  // Half a pixel off: the borders are half covered; the total coverage stays 4 pixels.
  auto shifted = make_pixmap(10, 10);
  Painter(shifted.view()).draw_pixmap(source.view(), Transform::translate(3.5, 3.5));
  EXPECT_NEAR(covered_area(shifted), 4, 0.02);
  EXPECT_EQ(alpha_at(shifted, 4, 4), 255);
  EXPECT_EQ(alpha_at(shifted, 3, 4), 128);
  EXPECT_EQ(alpha_at(shifted, 3, 3), 64);
}

}  // namespace
}  // namespace tessivo

// The icons' path data and how an icon lands in its button.
#include "draw/icons.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "draw/painter.h"
#include "draw_test_util.h"

namespace tessivo {
namespace {

using test::make_pixmap;

TEST(IconPathTest, TheStrictGrammar) {
  struct Case {
    const char* data;
    std::vector<PathVerb> verbs;  // empty: no path
    std::vector<PointF> points;
  };
  using V = PathVerb;
  const Case cases[] = {
      {"M 4 16 L 16 4", {V::Move, V::Line}, {{4, 16}, {16, 4}}},
      {"M 0 0 H 10 V 5 Z", {V::Move, V::Line, V::Line, V::Close}, {{0, 0}, {10, 0}, {10, 5}}},
      {"M 0 0 C 1 2 3 4 5 6", {V::Move, V::Cubic}, {{0, 0}, {1, 2}, {3, 4}, {5, 6}}},
      {"M 1.5e1 -2 L .5 +3.", {V::Move, V::Line}, {{15, -2}, {0.5, 3}}},
      {"\tM 1 1\nL 2 2  ", {V::Move, V::Line}, {{1, 1}, {2, 2}}},
      // H and V start from the last point given, also after Z.
      {"M 0 0 L 4 4 Z M 1 1 H 3",
       {V::Move, V::Line, V::Close, V::Move, V::Line},
       {{0, 0}, {4, 4}, {1, 1}, {3, 1}}},
      {"m 4 16 l 16 4", {}, {}},  // lower case
      {"M 4 16 L 16", {}, {}},    // a number missing
      {"M4 16 L 16 4", {}, {}},   // a command joined to its number
      {"M 4 16 L4 16", {}, {}},
      {"M 4 16 L 16 4 5", {}, {}},  // no repeated commands
      {"M 4 16 Q 1 1 2 2", {}, {}},
      {"M 4 16 L inf 4", {}, {}},
      {"M 4 16 L nan 4", {}, {}},
      {"M 4 16 L 0x10 4", {}, {}},
      {"M 4 16 L 1e 4", {}, {}},
      {"M 4 16 L - 4", {}, {}},
      {"M 4 16 L . 4", {}, {}},
      {"M 4 16 L 1,5 4", {}, {}},
      {"M 0 0 L 1e400 0", {}, {}},  // a number too large to be finite
      {"M 4 16", {}, {}},           // no segment
      {"L 4 4", {}, {}},            // a segment before any start
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const auto path = parse_icon_path(c.data);
    if (c.verbs.empty()) {
      EXPECT_FALSE(path);
      continue;
    }
    ASSERT_TRUE(path);
    EXPECT_EQ(std::vector<PathVerb>(path->verbs().begin(), path->verbs().end()), c.verbs);
    EXPECT_EQ(std::vector<PointF>(path->points().begin(), path->points().end()), c.points);
  }
}

TEST(IconPathTest, EveryIconOfTheTableParses) {
  ASSERT_EQ(icon_table().size(), 22u);
  for (size_t i = 0; i < icon_table().size(); ++i) {
    const IconEntry& entry = icon_table()[i];
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_EQ(size_t(entry.id), i);
    EXPECT_FALSE(entry.parts.empty());
    for (const IconPart& part : entry.parts) {
      if (part.kind != IconPart::Kind::Circle) {
        EXPECT_TRUE(parse_icon_path(part.path));
      }
    }
  }
  EXPECT_EQ(icon_parts(tool_icon(Tool::MagicPencil)).data(), icon_table()[7].parts.data());
}

// The alpha of every pixel of two pixmaps of one size agree within `slack`.
void expect_same_alpha(const Pixmap& a, const Pixmap& b, int slack) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      worst = std::max(worst, std::abs(int(test::alpha_at(a, x, y)) - test::alpha_at(b, x, y)));
    }
  }
  EXPECT_LE(worst, slack);
}

TEST(DrawIconTest, CentredInTheSquareAndScaled) {
  struct Case {
    IntRect square;
    float scale;
    double dx;  // where the grid's origin lands
    double dy;
    double width;
  };
  const Case cases[] = {
      {{0, 0, 32, 32}, 1.0f, 6, 6, 1.5},
      {{0, 0, 48, 48}, 1.5f, 9, 9, 2.25},
      {{40, 10, 72, 42}, 1.0f, 46, 16, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Pixmap drawn = make_pixmap(80, 60);
    draw_icon(drawn.view(), icon_parts(IconId::Line), c.square, 0xFF000000u, c.scale);
    Pixmap expected = make_pixmap(80, 60);
    const double s = c.scale;
    PathBuilder b;
    b.move_to(c.dx + 4 * s, c.dy + 16 * s);
    b.line_to(c.dx + 16 * s, c.dy + 4 * s);
    Painter(expected.view())
        .stroke_path(*b.finish(), Stroke::solid(c.width, LineCap::Round, LineJoin::Round),
                     test::kBlack);
    expect_same_alpha(drawn, expected, 2);
    EXPECT_GT(test::covered_area(drawn), 12 * s * c.width);
  }
}

TEST(DrawIconTest, ColourWithItsAlphaAndCirclesFilled) {
  Pixmap p = make_pixmap(32, 32);
  // The Record icon: a ring and a dot of radius 3.5 at the grid's (10, 10), the square's (16, 16).
  draw_icon(p.view(), icon_parts(IconId::Record), {0, 0, 32, 32}, 0x80FF0000u, 1.0f);
  const uint8_t* centre = p.pixel(16, 16);
  EXPECT_EQ(centre[3], 0x80);  // the colour's own alpha
  EXPECT_EQ(centre[0], 0x80);  // blue, premultiplied
  EXPECT_EQ(centre[2], 0);
  EXPECT_EQ(test::alpha_at(p, 16, 20), 0);     // between the dot and the ring
  EXPECT_GT(test::alpha_at(p, 16, 22), 0x40);  // the ring at radius 7
}

}  // namespace
}  // namespace tessivo

// Every kind of shape composed on a screenshot-like picture, written as shapes.png into the test
// output folder for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "../support/test_support.h"
#include "draw/render.h"
#include "draw/shapes.h"
#include "image/png.h"
#include "shape_fixtures.h"

namespace tessivo {
namespace {

constexpr Rgba kRed{229, 57, 53, 255};
constexpr Rgba kBlue{30, 136, 229, 255};
constexpr Rgba kGreen{67, 160, 71, 255};
constexpr Rgba kYellow{255, 235, 59, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// A desktop: a soft gradient with a light window and a dark one, opaque.
Image desktop(uint32_t w, uint32_t h) {
  Image image = Image::blank(w, h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &image.pixels[(size_t(y) * w + x) * 4];
      const bool light = x >= 40 && x < 420 && y >= 40 && y < 300;
      const bool dark = x >= 460 && x < 760 && y >= 60 && y < 440;
      const auto g = [&](double f) { return uint8_t(std::lround(f)); };
      if (light) {
        p[0] = p[1] = p[2] = (y - 40) % 24 < 2 ? 220 : 246;
      } else if (dark) {
        p[0] = 40, p[1] = 36, p[2] = 32;
      } else {
        p[0] = g(150 + 80.0 * y / h), p[1] = g(110 + 60.0 * x / w), p[2] = g(70 + 40.0 * y / h);
      }
      p[3] = 255;
    }
  }
  return image;
}

Shape brush(std::vector<ShapePoint> points, Rgba colour, float width) {
  return {Freehand(std::move(points)), colour.with_alpha(110), width * 3};
}

std::vector<Shape> every_kind() {
  std::vector<ShapePoint> wave;
  for (int i = 0; i <= 40; ++i) {
    wave.push_back({float(60 + i * 8), float(360 + 30 * std::sin(i * 0.35))});
  }
  std::vector<ShapePoint> loop;
  for (int i = 0; i <= 60; ++i) {
    const double t = i * 0.11;
    loop.push_back(
        {float(600 + 70 * std::cos(t) + 20 * std::cos(3 * t)), float(250 + 50 * std::sin(t))});
  }
  return {
      {FilledRectangle{470, 380, 740, 430}, kBlack, 4},  // a mask over private data
      {Rectangle{60, 60, 260, 150}, kRed, 4},
      {Rectangle{300, 200, 270, 170}, kBlue, 8},  // corners given bottom-right first
      {FilledRectangle{80, 190, 220, 260}, kYellow.with_alpha(120), 4},
      {Line{60, 300, 400, 280}, kGreen, 2},
      {Arrow{300, 120, 400, 60}, kRed, 4},    // a long arrow
      {Arrow{380, 230, 390, 240}, kBlue, 2},  // a short one: all head
      {Arrow{700, 470, 560, 330}, kYellow, 8},
      {Freehand(std::move(wave)), kBlue, 4},
      {Freehand({{440, 470}}), kRed, 14},  // a dot
      brush({{80, 430}, {140, 420}, {220, 445}, {300, 410}}, kGreen, 6),
      {Freehand(std::move(loop)), kWhite, 3},
      {Ellipse{220, 210, 110, 40, float(-std::numbers::pi / 10)}, kRed, 4},
      {Ellipse{610, 150, 30, 60, float(std::numbers::pi / 2)}, kYellow, 3},  // turned upright
      test::text_label("HELLO", 80, 160, 20, kBlack),       // dark text: white shadow
      test::text_label("LOOK HERE", 480, 90, 30, kYellow),  // light text: black shadow
      test::text_label("TEXT", 250, 320, 44, kRed),
  };
}

TEST(ShapesPicture, WritesEveryKindOfShape) {
  const Image frozen = desktop(820, 520);
  const std::vector<Shape> shapes = every_kind();
  auto picture = render_selection(frozen, {10, 10, 810, 510}, shapes);
  ASSERT_TRUE(picture);
  // The selection markers, as the editor draws them over its back buffer (drawn here in the
  // picture's coordinates, shifted by the selection's corner).
  auto back = PixmapView::borrow(picture->pixels.data(), int(picture->width), int(picture->height),
                                 ptrdiff_t(picture->width) * 4);
  ASSERT_TRUE(back);
  for (const size_t index : {size_t{5}, size_t{2}, size_t{8}}) {
    Shape marked = shapes[index];
    std::visit(
        [](auto& g) {
          using G = std::decay_t<decltype(g)>;
          if constexpr (std::is_same_v<G, Freehand>) {
            g.edit_points([](std::vector<ShapePoint>& points) {
              for (ShapePoint& p : points) p = {p.x - 10, p.y - 10};
            });
          } else if constexpr (std::is_same_v<G, Arrow> || std::is_same_v<G, Rectangle>) {
            g = {g.x1 - 10, g.y1 - 10, g.x2 - 10, g.y2 - 10};
          }
        },
        marked.geometry);
    draw_shape_selection(*back, marked, index == 8 ? 1.5 : 1);
  }
  const auto png = encode_png(*picture);
  ASSERT_TRUE(png);
  const auto path = test::output_dir() / "shapes.png";
  test::write_file(path, std::string(png->begin(), png->end()));
  EXPECT_EQ(test::read_file(path).size(), png->size());
}

}  // namespace
}  // namespace tessivo

// The editor's cache of the committed shapes and the rules for rebuilding it.
#include "draw/shape_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/composite.h"
#include "draw/shapes.h"
#include "draw_test_util.h"
#include "shape_fixtures.h"

namespace tessivo {
namespace {

using test::make_pixmap;

constexpr IntRect kSelection{30, 20, 190, 140};

bool same_pixels(const Pixmap& a, const Pixmap& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

// What the layer must show: each shape drawn on its own pixmap of the selection's size in the
// order the composite stacks them.
Pixmap expected_composite(const LayerScene& scene, IntRect selection) {
  const int w = int(selection.width()), h = int(selection.height());
  Painter painter;
  auto base = make_pixmap(w, h);
  const auto drag = scene.valid_drag();
  const size_t below = drag ? *drag : scene.shapes.size();
  painter.set_target(base.view());
  draw_shapes_offset(painter, scene.shapes.first(below), selection.left, selection.top);
  if (drag) {
    draw_shape_offset(painter, scene.shapes[*drag], selection.left, selection.top);
    auto above = make_pixmap(w, h);
    painter.set_target(above.view());
    draw_shapes_offset(painter, scene.shapes.subspan(*drag + 1), selection.left, selection.top);
    composite_layer(base.view(), above.view());
    painter.set_target(base.view());
  }
  if (scene.stroke) draw_shape_offset(painter, *scene.stroke, selection.left, selection.top);
  if (scene.text_preview) {
    draw_shape_offset(painter, *scene.text_preview, selection.left, selection.top);
  }
  return base;
}

std::vector<Shape> some_shapes() {
  return {
      {Rectangle{40, 30, 120, 90}, {229, 57, 53, 255}, 6},
      {FilledRectangle{60, 50, 150, 110}, {30, 136, 229, 160}, 4},
      {Arrow{40, 100, 80, 75}, {67, 160, 71, 255}, 5},
      {Freehand({{50, 120}, {70, 100}, {95, 125}, {130, 95}}), {255, 235, 59, 110}, 18},
      {Ellipse{120, 70, 50, 25, 0.4f}, {0, 0, 0, 255}, 3},
      test::text_label("HELLO", 70, 60, 20, {255, 255, 255, 255}),
  };
}

struct Layer : ::testing::Test {
  std::vector<Shape> shapes = some_shapes();
  Painter painter;
  std::optional<ShapeLayer> layer;
  bool dirty = false;

  LayerScene scene(std::optional<size_t> drag = std::nullopt) const {
    return {shapes, drag, nullptr, false, nullptr};
  }
  void update(const LayerScene& s, IntRect selection = kSelection) {
    update_shape_layer(layer, dirty, s, selection, painter);
  }
};

TEST_F(Layer, HoldsEveryShapeWithoutADrag) {
  update(scene());
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->origin_x(), 30);
  EXPECT_EQ(layer->origin_y(), 20);
  EXPECT_EQ(layer->base().width(), 160);
  EXPECT_EQ(layer->base().height(), 120);
  EXPECT_EQ(layer->above(), nullptr);
  EXPECT_TRUE(same_pixels(layer->base(), layer->composite()));
  EXPECT_TRUE(same_pixels(layer->composite(), expected_composite(scene(), kSelection)));
}

TEST_F(Layer, SplitsAroundTheDraggedShape) {
  update(scene(2));
  ASSERT_TRUE(layer);
  ASSERT_NE(layer->above(), nullptr);
  EXPECT_TRUE(same_pixels(layer->composite(), expected_composite(scene(2), kSelection)));
  // The topmost shape dragged leaves nothing above; an index past the list is no drag.
  update(scene(shapes.size() - 1));
  EXPECT_EQ(layer->above(), nullptr);
  EXPECT_TRUE(
      same_pixels(layer->composite(), expected_composite(scene(shapes.size() - 1), kSelection)));
  update(scene(shapes.size()));
  EXPECT_EQ(layer->above(), nullptr);
  EXPECT_TRUE(same_pixels(layer->composite(), expected_composite(scene(), kSelection)));
}

TEST_F(Layer, RedrawingWhatChangedMatchesARebuild) {
  // A drag of the arrow across the others, step by step, with a stroke growing and a label
  // retyped meanwhile: each step leaves the area it covered before.
  Shape stroke{Freehand({{60, 120}}), {142, 36, 170, 255}, 7};
  Shape label = test::text_label("T", 150, 30, 30, {0, 0, 0, 255});
  LayerScene s = scene(2);
  s.stroke = &stroke;
  s.text_box = true;
  s.text_preview = &label;
  update(s);
  const char* words[] = {"TE", "TEX", "TEXT", "TEXT", "TE", "T", ""};
  for (int step = 0; step < 7; ++step) {
    auto& arrow = std::get<Arrow>(shapes[2].geometry);
    arrow = {arrow.x1 + 14, arrow.y1 - 6, arrow.x2 + 14, arrow.y2 + 4 - 3 * step};
    std::get<Freehand>(stroke.geometry).append({60.f + 8 * step, 120.f - 5 * step});
    label = test::text_label(words[step], 150, 30, 30, {0, 0, 0, 255});
    if (step == 5) s.stroke = nullptr;  // the stroke ends
    dirty = true;
    update(s);
    EXPECT_FALSE(dirty);
    ASSERT_TRUE(layer);
    EXPECT_TRUE(same_pixels(layer->composite(), expected_composite(s, kSelection))) << step;
  }
}

TEST_F(Layer, RebuildsForANewSelectionAndOnlyWhenDirtyOtherwise) {
  update(scene());
  const Pixmap before = *layer->composite().clone();
  // Unchanged and not dirty: the shapes are not drawn again.
  std::get<Rectangle>(shapes[0].geometry).x1 = 10;
  update(scene());
  EXPECT_TRUE(same_pixels(layer->composite(), before));
  // Moved: rebuilt at the new origin, the shapes staying where they are on the screen.
  const IntRect moved{10, 25, 170, 145};
  update(scene(), moved);
  EXPECT_EQ(layer->origin_x(), 10);
  EXPECT_EQ(layer->origin_y(), 25);
  EXPECT_TRUE(same_pixels(layer->composite(), expected_composite(scene(), moved)));
  // Resized.
  const IntRect grown{10, 25, 200, 145};
  update(scene(), grown);
  EXPECT_EQ(layer->composite().width(), 190);
  // A drag beginning without the layer being dropped still gets a split layer.
  update(scene(1), grown);
  EXPECT_NE(layer->above(), nullptr);
}

TEST_F(Layer, StaysAsItIsWithoutContentOrSelection) {
  const std::vector<Shape> none;
  update_shape_layer(layer, dirty, {none, std::nullopt, nullptr, false, nullptr}, kSelection,
                     painter);
  EXPECT_FALSE(layer);
  update(scene(), IntRect{50, 50, 50, 90});  // empty
  EXPECT_FALSE(layer);
  update_shape_layer(layer, dirty, scene(), std::nullopt, painter);
  EXPECT_FALSE(layer);
  // An open text box alone is content.
  update_shape_layer(layer, dirty, {none, std::nullopt, nullptr, true, nullptr}, kSelection,
                     painter);
  EXPECT_TRUE(layer);
}

TEST_F(Layer, IsAbsentWhenItsPixmapsCannotBeHad) {
  dirty = true;
  update(scene(), IntRect{0, 0, 40000, 10});
  EXPECT_FALSE(layer);
  EXPECT_TRUE(dirty);
}

}  // namespace
}  // namespace tessivo

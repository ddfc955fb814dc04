#include "draw/shape_layer.h"

#include <algorithm>
#include <utility>

#include "draw/composite.h"
#include "draw/shapes.h"
#include "selection/selection.h"

namespace tessivo {

std::optional<size_t> LayerScene::valid_drag() const {
  if (dragged && *dragged < shapes.size()) return dragged;
  return std::nullopt;
}

ShapeLayer::ShapeLayer(Pixmap base, Pixmap composite, std::optional<Pixmap> above,
                       IntRect selection, std::optional<size_t> split)
    : base_(std::move(base)),
      composite_(std::move(composite)),
      above_(std::move(above)),
      origin_x_(selection.left),
      origin_y_(selection.top),
      split_(split) {}

std::optional<ShapeLayer> ShapeLayer::build(const LayerScene& scene, IntRect selection,
                                            Painter& painter) {
  if (selection.is_empty() || selection.width() > kMaxPixmapSide ||
      selection.height() > kMaxPixmapSide) {
    return std::nullopt;
  }
  const int w = int(selection.width());
  const int h = int(selection.height());
  auto base = Pixmap::create(w, h);
  if (!base) return std::nullopt;
  auto composite = Pixmap::create(w, h);
  if (!composite) return std::nullopt;
  const std::optional<size_t> split = scene.valid_drag();
  std::span<const Shape> below = scene.shapes;
  std::optional<Pixmap> above;
  if (split) {
    below = scene.shapes.first(*split);
    const auto upper = scene.shapes.subspan(*split + 1);
    if (!upper.empty()) above = Pixmap::create(w, h);
    if (above) {
      painter.set_target(above->view());
      draw_shapes_offset(painter, upper, selection.left, selection.top);
    }
  }
  painter.set_target(base->view());
  draw_shapes_offset(painter, below, selection.left, selection.top);
  ShapeLayer layer(std::move(*base), std::move(*composite), std::move(above), selection, split);
  layer.compose(scene, painter);
  return layer;
}

bool ShapeLayer::fits(IntRect selection, std::optional<size_t> dragged) const {
  return selection.left == origin_x_ && selection.top == origin_y_ &&
         selection.width() == base_.width() && selection.height() == base_.height() &&
         dragged == split_;
}

IntRect ShapeLayer::local(IntRect frozen) const {
  const auto shift = [](int32_t v, int32_t by) {
    const int64_t r = int64_t{v} - by;
    return int32_t(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
  };
  const IntRect r{shift(frozen.left, origin_x_), shift(frozen.top, origin_y_),
                  shift(frozen.right, origin_x_), shift(frozen.bottom, origin_y_)};
  return r.intersection({0, 0, base_.width(), base_.height()});
}

const Shape* ShapeLayer::dragged(const LayerScene& scene) const {
  return split_ && *split_ < scene.shapes.size() ? &scene.shapes[*split_] : nullptr;
}

IntRect ShapeLayer::changing_area(const LayerScene& scene) const {
  IntRect area;
  if (const Shape* d = dragged(scene)) area = rect_union(area, local(d->bounds()));
  if (scene.stroke) area = rect_union(area, local(scene.stroke->bounds()));
  if (scene.text_preview) area = rect_union(area, local(scene.text_preview->bounds()));
  return area;
}

void ShapeLayer::compose(const LayerScene& scene, Painter& painter) {
  const IntRect now = changing_area(scene);
  const IntRect whole{0, 0, base_.width(), base_.height()};
  // Outside what changed the composite already shows base, above and nothing else.
  const IntRect area = drawn_ ? rect_union(*drawn_, now) : whole;
  copy_area(composite_.view(), base_.view(), area);
  painter.set_target(composite_.view());
  if (const Shape* d = dragged(scene)) draw_shape_offset(painter, *d, origin_x_, origin_y_);
  if (above_) composite_layer(composite_.view(), above_->view(), area);
  if (scene.stroke) draw_shape_offset(painter, *scene.stroke, origin_x_, origin_y_);
  if (scene.text_preview) draw_shape_offset(painter, *scene.text_preview, origin_x_, origin_y_);
  drawn_ = now;
}

void update_shape_layer(std::optional<ShapeLayer>& layer, bool& composite_dirty,
                        const LayerScene& scene, std::optional<IntRect> selection,
                        Painter& painter) {
  if (!scene.has_content() || !selection || selection->is_empty()) return;
  if (!layer || !layer->fits(*selection, scene.valid_drag())) {
    layer.reset();
    layer = ShapeLayer::build(scene, *selection, painter);
    if (layer) composite_dirty = false;
    return;
  }
  if (!composite_dirty) return;
  layer->compose(scene, painter);
  composite_dirty = false;
}

}  // namespace tessivo

#pragma once
// The editor's cache of the committed shapes: pixmaps of the selection's size, drawn once and
// composited at every paint. `base` holds the shapes below a dragged shape (or all of them),
// `above` those above it; `composite`, what is shown, is base with the changing parts drawn on
// it (the dragged shape, the `above` layer, the stroke in progress, the text being typed).
//
// While a shape is dragged or a stroke grows only those change: a rebuild of the composite
// restores and redraws just the area they covered before and cover now, which gives the same
// pixels as a rebuild of the whole, because every shape paints inside its bounds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "annotation/shape.h"
#include "base/rect.h"
#include "draw/painter.h"
#include "draw/pixmap.h"

namespace tessivo {

// What the layer shows, as the editor holds it at a paint.
struct LayerScene {
  std::span<const Shape> shapes;  // the committed shapes, bottom first
  std::optional<size_t> dragged;  // the index of the shape being dragged (in its current state)
  const Shape* stroke = nullptr;  // the shape being drawn
  bool text_box = false;          // a text box is open
  const Shape* text_preview = nullptr;  // the text box's live Text shape, when it has one

  // The dragged index when it names a committed shape.
  std::optional<size_t> valid_drag() const;
  // Something to show: committed shapes, a stroke or a text box.
  bool has_content() const { return !shapes.empty() || stroke != nullptr || text_box; }
};

class ShapeLayer {
 public:
  // The layer of `selection` (not empty): base and above drawn, the composite built. Nothing
  // when a pixmap of the selection's size cannot be had (an `above` that cannot be had is left
  // out).
  static std::optional<ShapeLayer> build(const LayerScene& scene, IntRect selection,
                                         Painter& painter);

  ShapeLayer(ShapeLayer&&) noexcept = default;
  ShapeLayer& operator=(ShapeLayer&&) noexcept = default;

  // Made for this selection's position and size, and for this drag.
  bool fits(IntRect selection, std::optional<size_t> dragged) const;

  // The composite anew: base, then the dragged shape, above, the stroke and the text preview.
  void compose(const LayerScene& scene, Painter& painter);

  const Pixmap& base() const { return base_; }
  const Pixmap* above() const { return above_ ? &*above_ : nullptr; }
  const Pixmap& composite() const { return composite_; }
  // The selection's left and top when the layer was made: where the composite's top-left pixel
  // lies on the frozen screen.
  int32_t origin_x() const { return origin_x_; }
  int32_t origin_y() const { return origin_y_; }

 private:
  ShapeLayer(Pixmap base, Pixmap composite, std::optional<Pixmap> above, IntRect selection,
             std::optional<size_t> split);

  // The bounds of the changing parts, in the layer's pixels and cut to it.
  IntRect changing_area(const LayerScene& scene) const;
  IntRect local(IntRect frozen) const;
  // The dragged shape in its current state, when the layer was split for one.
  const Shape* dragged(const LayerScene& scene) const;

  Pixmap base_;
  Pixmap composite_;
  std::optional<Pixmap> above_;
  int32_t origin_x_ = 0;
  int32_t origin_y_ = 0;
  std::optional<size_t> split_;   // the dragged index the layer was split at
  std::optional<IntRect> drawn_;  // where the changing parts were drawn last; none: nowhere yet
};

// Brings the layer up to date before a paint. Nothing to do without content or without a
// selection that is valid and not empty. The layer is rebuilt when absent or made for another
// selection position, size or drag (it stays absent when its pixmaps cannot be had); otherwise
// only the composite is rebuilt, and only when `composite_dirty` is set. `composite_dirty` is
// false afterwards whenever a composite was built. Drawing goes through `painter`, whose target
// is left on the layer's pixmaps.
void update_shape_layer(std::optional<ShapeLayer>& layer, bool& composite_dirty,
                        const LayerScene& scene, std::optional<IntRect> selection,
                        Painter& painter);

}  // namespace tessivo

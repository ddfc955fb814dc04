#include "draw/render.h"

#include "draw/composite.h"
#include "draw/painter.h"
#include "draw/shapes.h"
#include "selection/selection.h"

namespace tessivo {

std::optional<Image> render_selection(const Image& frozen, IntRect selection,
                                      std::span<const Shape> shapes) {
  if (!frozen.is_consistent() || frozen.width > uint32_t(INT32_MAX) ||
      frozen.height > uint32_t(INT32_MAX)) {
    return std::nullopt;
  }
  const IntRect area =
      selection.intersection({0, 0, int32_t(frozen.width), int32_t(frozen.height)});
  if (area.is_empty()) return std::nullopt;
  Image picture = frozen.crop(area);
  if (picture.is_empty() || shapes.empty()) return picture;
  auto layer = Pixmap::create(int(picture.width), int(picture.height));
  if (!layer) return std::nullopt;
  Painter painter(layer->view());
  draw_shapes_offset(painter, shapes, area.left, area.top);
  // Every shape paints inside its bounds: the layer beyond them is transparent, and never
  // read, so that a few shapes on a large picture cost only their own area.
  IntRect painted;
  for (const Shape& shape : shapes) painted = rect_union(painted, shape.bounds());
  painted = painted.intersection(area);
  if (painted.is_empty()) return picture;
  blit_premultiplied(picture.pixels, picture.width, layer->view(), 0, 0,
                     {painted.left - area.left, painted.top - area.top, painted.right - area.left,
                      painted.bottom - area.top});
  return picture;
}

}  // namespace tessivo

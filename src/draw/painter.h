#pragma once
// Painting on pixmaps: anti-aliased fills and strokes of paths in solid colours, and pixmaps
// drawn onto pixmaps, always premultiplied source-over.
//
// A Painter keeps the scratch memory of the rasteriser between calls; it is cheap to make, but
// reusing one for many shapes saves allocations. It is not thread-safe: every thread paints
// with painters of its own (there is no shared state).
//
// Every call answers false when it refuses its input, and then changes nothing: no target, a
// transform that is not finite or flattens the plane, a path with nothing to fill (its bounds
// without area), a stroke whose settings are invalid or whose path is a single point, results
// beyond +-1e15 pixels, or a shape too large for the memory at hand. A valid shape outside the
// pixmap is drawn (true) and changes nothing.

#include "draw/flatten.h"
#include "draw/path.h"
#include "draw/pixmap.h"
#include "draw/raster.h"
#include "draw/stroke.h"
#include "draw/transform.h"

namespace tessivo {

class Painter {
 public:
  Painter() = default;
  explicit Painter(PixmapView target) : target_(target) {}

  void set_target(PixmapView target) { target_ = target; }
  PixmapView target() const { return target_; }

  // The non-zero winding fill of the path under the transform.
  bool fill_path(const Path& path, Rgba colour, const Transform& transform = {});
  bool fill_rect(double x, double y, double width, double height, Rgba colour,
                 const Transform& transform = {});
  // The stroke is laid out in the path's coordinates, then transformed with it: a scaling
  // transform scales the width (and the dash lengths).
  bool stroke_path(const Path& path, const Stroke& stroke, Rgba colour,
                   const Transform& transform = {});
  // The source drawn over the target under the transform: whole-pixel translations copy
  // exactly; anything else samples the source bilinearly, with anti-aliased borders.
  bool draw_pixmap(ConstPixmapView source, const Transform& transform);

 private:
  bool fill(const Path& path, Rgba colour, const Transform& transform);
  bool stroke(const Path& path, const Stroke& stroke, Rgba colour, const Transform& transform);
  bool draw(ConstPixmapView source, const Transform& transform);
  bool accept_bounds(BoundsF box, const Transform& transform, double grow, bool& visible) const;
  void rasterise(const Polylines& contours, const Transform& transform);
  void paint_solid(Rgba colour);

  PixmapView target_;
  CoverageRasterizer raster_;
  Stroker stroker_;
  Polylines lines_;
  Polylines dashes_;
  Polylines outline_;
};

}  // namespace tessivo

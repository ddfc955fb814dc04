#pragma once
// AGG (host only) drawing the same paths as our Painter, as a reference: premultiplied BGRA,
// no gamma, the non-zero rule, source-over; strokes laid out before the transform, miters over
// the limit cut to bevels (AGG's "revert" miter), curves flattened by AGG's own subdivision.

#include <agg_basics.h>
#include <agg_conv_curve.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include "draw/painter.h"

namespace tessivo::test {

// How much finer than its default AGG flattens: at 4 its curves and arcs stray about as little
// from the true ones as ours (kFlatness); at 1 (its default) about four times as much.
inline constexpr double kFineness = 4;

class AggCanvas {
 public:
  explicit AggCanvas(PixmapView view)
      : buffer_(view.data(), unsigned(view.width()), unsigned(view.height()), int(view.stride())),
        format_(buffer_),
        base_(format_),
        solid_(base_) {
    raster_.gamma(agg::gamma_none());
    raster_.filling_rule(agg::fill_non_zero);
  }

  explicit AggCanvas(PixmapView view, double fineness) : AggCanvas(view) { fineness_ = fineness; }

  void fill(const Path& path, Rgba colour, const Transform& t = {}) {
    agg::path_storage storage = to_agg(path);
    fill(storage, colour, t);
  }
  void stroke(const Path& path, const Stroke& s, Rgba colour, const Transform& t = {}) {
    agg::path_storage storage = to_agg(path);
    stroke(storage, s, colour, t);
  }

  void fill(agg::path_storage& storage, Rgba colour, const Transform& t = {}) {
    agg::conv_curve<agg::path_storage> curves(storage);
    curves.approximation_scale(t.max_scale() * fineness_);
    agg::trans_affine m = matrix(t);
    agg::conv_transform<decltype(curves)> placed(curves, m);
    raster_.reset();
    raster_.add_path(placed);
    render(colour);
  }

  void stroke(agg::path_storage& storage, const Stroke& stroke, Rgba colour,
              const Transform& t = {}) {
    agg::conv_curve<agg::path_storage> curves(storage);
    curves.approximation_scale(t.max_scale() * fineness_);
    agg::trans_affine m = matrix(t);
    raster_.reset();
    if (stroke.dashes.empty()) {
      agg::conv_stroke<decltype(curves)> outline(curves);
      setup(outline, stroke, t, fineness_);
      agg::conv_transform<decltype(outline)> placed(outline, m);
      raster_.add_path(placed);
    } else {
      agg::conv_dash<decltype(curves)> dashes(curves);
      for (size_t i = 0; i + 1 < stroke.dashes.size(); i += 2) {
        dashes.add_dash(stroke.dashes[i], stroke.dashes[i + 1]);
      }
      dashes.dash_start(stroke.dash_offset);
      agg::conv_stroke<decltype(dashes)> outline(dashes);
      setup(outline, stroke, t, fineness_);
      agg::conv_transform<decltype(outline)> placed(outline, m);
      raster_.add_path(placed);
    }
    render(colour);
  }

  static agg::path_storage to_agg(const Path& path) {
    agg::path_storage s;
    const auto pts = path.points();
    size_t i = 0;
    for (const PathVerb v : path.verbs()) {
      switch (v) {
        case PathVerb::Move:
          s.move_to(pts[i].x, pts[i].y);
          i += 1;
          break;
        case PathVerb::Line:
          s.line_to(pts[i].x, pts[i].y);
          i += 1;
          break;
        case PathVerb::Quad:
          s.curve3(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
          i += 2;
          break;
        case PathVerb::Cubic:
          s.curve4(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
          i += 3;
          break;
        case PathVerb::Close:
          s.close_polygon();
          break;
      }
    }
    return s;
  }

 private:
  using Format = agg::pixfmt_bgra32_pre;
  using Base = agg::renderer_base<Format>;

  static agg::trans_affine matrix(const Transform& t) {
    return agg::trans_affine(t.sx, t.ky, t.kx, t.sy, t.tx, t.ty);
  }

  template <typename Outline>
  static void setup(Outline& outline, const Stroke& stroke, const Transform& t, double fineness) {
    outline.width(stroke.width);
    outline.line_cap(stroke.cap == LineCap::Round ? agg::round_cap : agg::butt_cap);
    outline.line_join(stroke.join == LineJoin::Round ? agg::round_join : agg::miter_join_revert);
    outline.miter_limit(stroke.miter_limit);
    outline.approximation_scale(t.max_scale() * fineness);
  }

  void render(Rgba colour) {
    agg::rgba8 c(colour.r, colour.g, colour.b, colour.a);
    c.premultiply();
    solid_.color(c);
    agg::render_scanlines(raster_, scanline_, solid_);
  }

  agg::rendering_buffer buffer_;
  Format format_;
  Base base_;
  agg::renderer_scanline_aa_solid<Base> solid_;
  agg::rasterizer_scanline_aa<> raster_;
  agg::scanline_u8 scanline_;
  double fineness_ = kFineness;
};

}  // namespace tessivo::test

#include "editor/paint.h"

#include <vector>

#include "draw/composite.h"
#include "draw/marks.h"
#include "draw/panel_paint.h"
#include "draw/shapes.h"
#include "editor/chrome.h"
#include "editor/tooltips.h"

namespace tessivo {
namespace {

// The painters draw into a view of the painted area alone, so everything is moved by its
// top-left corner; whole-pixel moves leave the rasterised pixels as they are.
struct Area {
  PixmapView back;
  ConstPixmapView frozen;
  int32_t dx = 0;
  int32_t dy = 0;

  IntRect local(const IntRect& r) const {
    return {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
  }
  PaletteLayout local(PaletteLayout p) const {
    for (IntRect& r : p.swatches) r = local(r);
    p.palette = local(p.palette);
    return p;
  }
};

std::optional<Area> area_views(EditorSession& s, PixmapView back, const IntRect& clip) {
  const Image& image = s.frozen.image;
  if (!image.is_consistent() || int64_t{back.width()} != image.width ||
      int64_t{back.height()} != image.height) {
    return std::nullopt;
  }
  const auto view = PixmapView::borrow(back.pixel(clip.left, clip.top), int(clip.width()),
                                       int(clip.height()), back.stride());
  if (!view) return std::nullopt;
  const ptrdiff_t stride = ptrdiff_t{image.width} * 4;
  const uint8_t* first = image.pixels.data() + clip.top * stride + ptrdiff_t{clip.left} * 4;
  return Area{*view, {first, int(clip.width()), int(clip.height()), stride}, clip.left, clip.top};
}

LayerScene layer_scene(const EditorSession& s) {
  LayerScene scene;
  scene.shapes = s.history.shapes;
  if (s.shape_drag) scene.dragged = s.shape_drag->shape_index;
  if (s.stroke) scene.stroke = &s.stroke->shape;
  scene.text_box = s.text_box.has_value();
  if (s.text_box && s.text_box->shape) scene.text_preview = &*s.text_box->shape;
  return scene;
}

// The committed shapes, the stroke and the text being typed, over the selection's part of the
// painted area; then the caret.
void paint_shapes(EditorSession& s, PixmapView back, const Area& a, const IntRect& clip,
                  const SelectionFrame& frame) {
  const LayerScene scene = layer_scene(s);
  if (!scene.has_content()) return;
  if (s.shape_layer) {
    const ShapeLayer& layer = *s.shape_layer;
    const std::span<uint8_t> bitmap(back.data(), size_t(back.stride()) * size_t(back.height()));
    blit_premultiplied(bitmap, uint32_t(back.stride() / 4), layer.composite().view(),
                       layer.origin_x(), layer.origin_y(), frame.rect.intersection(clip));
  }
  const auto& box = s.text_box;
  if (box && box->caret_visible) {
    const IntRect caret = box->caret_rect.intersection(frame.rect).intersection(clip);
    if (!caret.is_empty()) draw_caret(a.back, a.local(caret), box->colour.word());
  }
}

}  // namespace

EditorPanelView panel_view(const EditorSession& s, std::optional<float> download_fraction) {
  EditorPanelView view;
  const auto& q = s.spoken_question;
  if (s.pending_query || q) {
    view.active = 1;
    view.active_button = s.pending_query ? s.pending_query->button : q->button;
  }
  view.download_fraction = download_fraction;
  view.hover = s.hover_item;
  for (const QueryButton& button : s.settings->buttons) {
    view.icons.push_back(query_button_icon(button));
  }
  if (s.colour_index < s.palette.size()) view.colour = s.palette[s.colour_index];
  view.width = s.width;
  view.has_shapes = s.has_shapes();
  view.listening = q && q->listening && (!q->released || q->heard.empty());
  view.tool = s.tool;
  return view;
}

std::optional<IntRect> paint_session(EditorSession& s, const IntRect& requested,
                                     std::optional<float> download_fraction) {
  const IntRect clip = requested.intersection(s.bounds);
  if (clip.is_empty()) return std::nullopt;
  ChromeLayout layout = layout_chrome(s, download_fraction);
  std::optional<IntRect> selected;
  if (s.selection.has_region()) selected = s.selection.rect;
  update_shape_layer(s.shape_layer, s.composite_dirty, layer_scene(s), selected, s.layer_painter);
  std::vector<ChromeText> texts;

  s.canvas->flush();
  const std::optional<PixmapView> back = s.canvas->pixels();
  if (!back) return std::nullopt;
  const std::optional<Area> a = area_views(s, *back, clip);
  if (!a) return std::nullopt;

  std::optional<IntRect> clear;
  if (layout.selection) {
    clear = a->local(layout.selection->rect);
  } else if (layout.window_highlight) {
    clear = a->local(layout.window_highlight->rect);
  }
  draw_overlay_dim(a->back, a->frozen, clear, {0, 0, a->back.width(), a->back.height()});
  if (const auto& h = layout.window_highlight)
    draw_snap_frame(a->back, a->local(h->rect), h->scale);
  if (const auto& f = layout.selection) {
    paint_shapes(s, *back, *a, clip, *f);
    const auto& marked = layout.selected_shape;
    if (marked && marked->index < s.history.shapes.size()) {
      draw_shape_selection(a->back, s.history.shapes[marked->index], f->scale, a->dx, a->dy);
    }
    draw_selection_frame(a->back, a->local(f->rect), f->scale);
  }
  if (auto& badge = layout.size_badge) {
    fill_pill(a->back, a->local(badge->box));
    texts.push_back(std::move(badge->text));
  }
  if (layout.tools || layout.queries) {
    const EditorPanelView view = panel_view(s, download_fraction);
    for (const auto* panel : {&layout.queries, &layout.tools}) {
      if (!*panel) continue;
      for (ChromeText& t : s.panel_cache.draw(a->back, a->dx, a->dy, **panel, view)) {
        texts.push_back(std::move(t));
      }
    }
    if (layout.tools && layout.palette) {
      draw_palette(a->back, a->local(*layout.palette), s.palette, s.colour_index,
                   layout.tools->scale);
    }
  }
  if (auto& bubble = layout.bubble) {
    fill_pill(a->back, a->local(bubble->box));
    if (bubble->dot == BubbleDot::Drawn) {
      fill_circle(a->back, bubble->dot_x - float(a->dx), bubble->dot_y - float(a->dy),
                  bubble->dot_radius, bubble->dot_colour);
    }
    texts.push_back(std::move(bubble->text));
  }
  if (const auto& p = layout.width_preview) {
    draw_width_preview(a->back, p->cx - a->dx, p->cy - a->dy, p->diameter);
  }
  for (const ChromeText& text : texts) s.canvas->draw_text(text);
  return clip;
}

}  // namespace tessivo

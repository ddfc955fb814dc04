#include "editor/paint.h"

#include <vector>

#include "draw/marks.h"
#include "editor/chrome.h"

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

}  // namespace

std::optional<IntRect> paint_session(EditorSession& s, const IntRect& requested) {
  const IntRect clip = requested.intersection(s.bounds);
  if (clip.is_empty()) return std::nullopt;
  ChromeLayout layout = layout_chrome(s);
  // The committed shapes' layer is brought up to date here once shapes are drawn.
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
  // The shapes, the caret and the selected shape's frame come here, with the shapes.
  if (const auto& f = layout.selection) draw_selection_frame(a->back, a->local(f->rect), f->scale);
  if (auto& badge = layout.size_badge) {
    fill_pill(a->back, a->local(badge->box));
    texts.push_back(std::move(badge->text));
  }
  // The panels, the palette and the bubble come here, with the panels.
  if (const auto& p = layout.width_preview) {
    draw_width_preview(a->back, p->cx - a->dx, p->cy - a->dy, p->diameter);
  }
  for (const ChromeText& text : texts) s.canvas->draw_text(text);
  return clip;
}

}  // namespace tessivo

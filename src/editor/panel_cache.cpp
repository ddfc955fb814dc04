#include "editor/panel_cache.h"

#include <algorithm>
#include <cmath>

#include "draw/panel_paint.h"

namespace tessivo {
namespace {

// A few states of each of the two panels, as hovering to and fro between buttons gives them.
constexpr size_t kEntries = 8;

IntRect moved(const IntRect& r, int64_t x, int64_t y) {
  return {int32_t(r.left + x), int32_t(r.top + y), int32_t(r.right + x), int32_t(r.bottom + y)};
}

PanelLayout moved(PanelLayout p, int64_t x, int64_t y) {
  for (PanelButton& b : p.items) b.rect = moved(b.rect, x, y);
  for (IntRect& r : p.separators) r = moved(r, x, y);
  p.panel = moved(p.panel, x, y);
  p.monitor = moved(p.monitor, x, y);
  return p;
}

}  // namespace

const PanelCache::Entry* PanelCache::find_or_render(const PanelLayout& layout,
                                                    const EditorPanelView& view) {
  ++clock_;
  for (Entry& e : entries_) {
    if (e.layout == layout && e.view == view) {
      e.used = clock_;
      return &e;
    }
  }
  // The shadow reaches 4 px (at 96 dpi) beyond the panel and one more downwards.
  const int64_t margin = int64_t(std::ceil(5.0 * layout.scale)) + 1;
  const int64_t left = int64_t{layout.panel.left} - margin;
  const int64_t top = int64_t{layout.panel.top} - margin;
  const int64_t width = layout.panel.width() + 2 * margin;
  const int64_t height = layout.panel.height() + 2 * margin;
  if (left < INT32_MIN || top < INT32_MIN || width > kMaxPixmapSide || height > kMaxPixmapSide) {
    return nullptr;
  }
  auto pixels = Pixmap::create(int(width), int(height));
  if (!pixels) return nullptr;
  std::vector<ChromeText> texts = draw_panel(pixels->view(), moved(layout, -left, -top), view);
  for (ChromeText& t : texts) t.rect = moved(t.rect, left, top);
  Entry fresh{layout,           view,  std::move(*pixels), int32_t(left), int32_t(top),
              std::move(texts), clock_};
  if (entries_.size() < kEntries) {
    entries_.push_back(std::move(fresh));
    return &entries_.back();
  }
  Entry& oldest = *std::min_element(entries_.begin(), entries_.end(),
                                    [](const Entry& a, const Entry& b) { return a.used < b.used; });
  oldest = std::move(fresh);
  return &oldest;
}

std::vector<ChromeText> PanelCache::draw(PixmapView target, int32_t dx, int32_t dy,
                                         const PanelLayout& layout, const EditorPanelView& view) {
  const Entry* e = find_or_render(layout, view);
  if (!e) {  // too large to keep: drawn where it is
    std::vector<ChromeText> texts =
        draw_panel(target, moved(layout, -int64_t{dx}, -int64_t{dy}), view);
    for (ChromeText& t : texts) t.rect = moved(t.rect, dx, dy);
    return texts;
  }
  draw_pixmap(target, e->pixels.view(), int(int64_t{e->left} - dx), int(int64_t{e->top} - dy));
  return e->texts;
}

}  // namespace tessivo

#include "editor/chrome.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/scale.h"
#include "selection/selection.h"
#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace {

int64_t ceil_of(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int64_t>(std::ceil(std::clamp(v, -1e15, 1e15)));
}

IntRect box_at(int64_t x, int64_t y, int64_t w, int64_t h) {
  return {saturate_i32(x), saturate_i32(y), saturate_i32(x + w), saturate_i32(y + h)};
}

bool overlaps_any(const IntRect& box, std::span<const IntRect> obstacles, int64_t margin) {
  return std::any_of(obstacles.begin(), obstacles.end(),
                     [&](const IntRect& o) { return box.intersects(grown(o, margin)); });
}

std::optional<SizeBadge> size_badge(EditorSession& s, const IntRect& sel, const Monitor& monitor,
                                    std::span<const IntRect> obstacles) {
  const float z = monitor.scale;
  const std::string w = std::to_string(sel.width());
  const std::string h = std::to_string(sel.height());
  ChromeText text{
      fill("{} \xC3\x97 {}", {{"{}", w}, {"{}", h}}), {}, scaled(12, z), kChromeTextColour, false};
  const std::optional<TextSize> size = s.canvas->measure_text(text.text, text.size);
  if (!size) return std::nullopt;
  const int64_t box_w = int64_t{size->width} + 2 * int64_t{scaled(8, z)};
  const int64_t box_h = int64_t{size->height} + 2 * int64_t{scaled(3, z)};
  const IntRect box =
      place_size_badge(sel, saturate_i32(box_w), saturate_i32(box_h), monitor.rect(), z, obstacles);
  text.rect = box;
  return SizeBadge{box, std::move(text)};
}

std::optional<WindowHighlight> window_highlight(const EditorSession& s) {
  std::optional<IntRect> rect;
  if (s.hover_window && s.selection_drag.is_none() && !s.has_normal_selection()) {
    rect = s.hover_window;
  } else if (s.click_to_window_pending()) {
    rect = s.snap_candidate;
  }
  if (!rect) return std::nullopt;
  return WindowHighlight{*rect, s.scale_at(rect->left, rect->top)};
}

std::optional<SelectedShapeFrame> selected_shape_frame(const EditorSession& s, float z) {
  if (!s.selected_shape || s.text_box || !s.has_normal_selection()) return std::nullopt;
  const uint64_t index = *s.selected_shape;
  if (index >= s.history.shapes.size()) return std::nullopt;
  return SelectedShapeFrame{index, selected_shape_frame_rect(s.history.shapes[index], z)};
}

}  // namespace

IntRect selected_shape_frame_rect(const Shape& shape, float z) {
  return grown(shape.bounds(), ceil_of(1.5 * z + 4.5 * z) + 1);
}

IntRect grown(const IntRect& r, int64_t by) {
  return {saturate_i32(int64_t{r.left} - by), saturate_i32(int64_t{r.top} - by),
          saturate_i32(int64_t{r.right} + by), saturate_i32(int64_t{r.bottom} + by)};
}

IntRect place_size_badge(const IntRect& a, int32_t width, int32_t height, const IntRect& m,
                         float scale, std::span<const IntRect> obstacles) {
  const int64_t t = scaled(6, scale);
  const int64_t w = width;
  const int64_t h = height;
  const int64_t x1 = std::max<int64_t>(m.left, std::min<int64_t>(int64_t{m.right} - w, a.left));
  const int64_t x2 =
      std::max<int64_t>(m.left, std::min<int64_t>(int64_t{m.right} - w, int64_t{a.right} - w));
  const auto first_free = [&](int64_t top) -> std::optional<IntRect> {
    for (const int64_t x : {x1, x2}) {
      const IntRect box = box_at(x, top, w, h);
      if (!overlaps_any(box, obstacles, t)) return box;
    }
    return std::nullopt;
  };
  const int64_t above = int64_t{a.top} - t - h;
  if (above >= m.top && above + h <= m.bottom) {
    if (auto box = first_free(above)) return *box;
  }
  const int64_t below = int64_t{a.bottom} + t;
  if (below >= m.top && below + h <= m.bottom) {
    if (auto box = first_free(below)) return *box;
  }
  return box_at(x1, int64_t{a.top} + t, w, h);
}

ChromeLayout layout_chrome(EditorSession& s, std::optional<float> download_fraction) {
  ChromeLayout layout;
  float z = 1;
  const std::optional<PanelSet> panels = layout_panels(s);
  if (panels) {
    layout.tools = panels->tools;
    layout.queries = panels->queries;
  }
  if (s.has_normal_selection()) {
    const IntRect& sel = s.selection.rect;
    const Monitor monitor = s.monitor_at(sel.left, sel.top);
    z = monitor.scale;
    layout.selection = SelectionFrame{sel, z};
    std::vector<IntRect> obstacles;
    if (panels) obstacles = {panels->tools.panel, panels->queries.panel};
    layout.size_badge = size_badge(s, sel, monitor, obstacles);
  }
  layout.palette = palette_layout(s);
  if (panels) {
    if (auto content = bubble_content(s, download_fraction)) {
      layout.bubble = place_bubble(std::move(*content), *panels, *s.canvas,
                                   is_right_to_left(current_language.load()));
    }
  }
  layout.window_highlight = window_highlight(s);
  if (s.width_preview.shown) {
    const float times = s.tool == Tool::Brush ? 3.0f : 1.0f;
    layout.width_preview =
        WidthPreview{s.width_preview.x, s.width_preview.y,
                     s.width * times * s.scale_at(s.width_preview.x, s.width_preview.y)};
  }
  layout.selected_shape = selected_shape_frame(s, z);
  return layout;
}

IntRect chrome_area(const ChromeLayout& layout) {
  IntRect area;
  if (layout.selection) {
    const auto& f = *layout.selection;
    area = rect_union(area, grown(f.rect, ceil_of(4.0 * f.scale) + 2));
  }
  if (layout.window_highlight) area = rect_union(area, layout.window_highlight->rect);
  if (layout.selected_shape) area = rect_union(area, layout.selected_shape->rect);
  if (layout.size_badge) area = rect_union(area, layout.size_badge->box);
  // The panels' shadows reach 4 px (at 96 dpi) beyond them and one more downwards.
  if (layout.tools) {
    const int64_t margin = ceil_of(5.0 * layout.tools->scale) + 1;
    area = rect_union(area, grown(layout.tools->panel, margin));
    if (layout.palette) area = rect_union(area, grown(layout.palette->palette, margin));
  }
  if (layout.queries) {
    area = rect_union(area, grown(layout.queries->panel, ceil_of(5.0 * layout.queries->scale) + 1));
  }
  if (layout.bubble) area = rect_union(area, layout.bubble->box);
  if (layout.width_preview) {
    const auto& p = *layout.width_preview;
    const int64_t half = ceil_of(double(p.diameter) * 0.5);
    area = rect_union(
        area, {saturate_i32(int64_t{p.cx} - half - 4), saturate_i32(int64_t{p.cy} - half - 4),
               saturate_i32(int64_t{p.cx} + half + 5), saturate_i32(int64_t{p.cy} + half + 5)});
  }
  return area;
}

}  // namespace tessivo

#include "editor/panels.h"

#include <algorithm>
#include <optional>

#include "editor/session.h"
#include "geometry/scale.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

// Lengths beyond this stand for "longer than any screen"; capping them keeps every later sum
// of them far inside the i64 range.
constexpr int64_t kFar = int64_t{1} << 40;

// b x n (b >= 0), capped at kFar.
int64_t times(int64_t b, uint64_t n) {
  if (b <= 0 || n == 0) return 0;
  if (n >= uint64_t(kFar) / uint64_t(b)) return kFar;
  return b * int64_t(n);
}

Side opposite(Side side) {
  switch (side) {
    case Side::bottom:
      return Side::top;
    case Side::top:
      return Side::bottom;
    case Side::left:
      return Side::right;
    case Side::right:
      return Side::left;
  }
  return Side::top;
}

bool runs_vertically(Side side) { return side == Side::left || side == Side::right; }

bool toward_far_end(Align align) { return align == Align::right || align == Align::bottom; }

struct Sizes {
  int64_t button;     // b = round(32)
  int64_t padding;    // p = round(4)
  int64_t gap;        // g = round(8)
  int64_t separator;  // round(9)
  int64_t thickness() const { return button + 2 * padding; }
};

Sizes sizes_at(float scale) {
  return {scaled(32, scale), scaled(4, scale), scaled(8, scale), scaled(9, scale)};
}

IntRect rect_of(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {saturate_i32(left), saturate_i32(top), saturate_i32(right), saturate_i32(bottom)};
}

// The panel's rectangle with its start brought onto its monitor.
IntRect placed_rect(const PanelPlacement& p) {
  const int64_t thickness = sizes_at(p.scale).thickness();
  const bool horizontal = !runs_vertically(p.taken);
  const int64_t near = horizontal ? p.monitor.left : p.monitor.top;
  const int64_t far = horizontal ? p.monitor.right : p.monitor.bottom;
  const int64_t start = std::max(near, std::min(far - p.length, int64_t{p.start}));
  const int64_t end = start + p.length;
  const int64_t across = p.across;
  return horizontal ? rect_of(start, across, end, across + thickness)
                    : rect_of(across, start, across + thickness, end);
}

uint64_t item_count(const PanelGroups& groups) {
  uint64_t n = 0;
  for (const auto& group : groups) n += group.size();
  return n;
}

}  // namespace

QueryButtonSplit split_query_buttons(std::span<const QueryButton> buttons, uint64_t first,
                                     uint64_t end) {
  QueryButtonSplit split;
  end = std::min<uint64_t>(end, buttons.size());
  for (uint64_t i = first; i < end; ++i) {
    (buttons[i].mode == Mode::images ? split.images : split.others).push_back(i);
  }
  return split;
}

PanelGroups query_groups(std::span<const std::vector<uint64_t>> lists) {
  PanelGroups groups;
  for (const auto& list : lists) {
    if (list.empty()) continue;
    auto& group = groups.emplace_back();
    for (const uint64_t i : list) group.push_back(PanelItem::of_query(i));
  }
  return groups;
}

PanelSet panel_set(const IntRect& selection, const Panels& panels, const QueryButtonSplit& buttons,
                   std::span<const Monitor> monitors) {
  PanelGroups tools(3);
  for (size_t t = 0; t < kToolCount; ++t) tools[0].push_back(PanelItem::of_tool(Tool(t)));
  tools[1] = {PanelItem::of(Kind::Palette), PanelItem::of(Kind::Undo)};
  tools[2] = {PanelItem::of(Kind::Close)};

  const std::vector<uint64_t> lists[] = {buttons.others, buttons.images};
  PanelGroups queries = query_groups(lists);
  queries.push_back({PanelItem::of(Kind::Record)});
  queries.push_back({PanelItem::of(Kind::Mask)});
  queries.push_back(
      {PanelItem::of(Kind::Copy), PanelItem::of(Kind::CopyText), PanelItem::of(Kind::Save)});

  PanelPlacement t =
      place_panel(std::move(tools), panels.tools.side, panels.tools.align, selection, monitors);
  PanelPlacement q = place_panel(std::move(queries), panels.queries.side, panels.queries.align,
                                 selection, monitors);
  if (panels.first == Panel::tools) {
    separate_panels(t, q, selection);
  } else {
    separate_panels(q, t, selection);
  }
  return {layout_panel_buttons(t), layout_panel_buttons(q)};
}

PanelPlacement place_panel(PanelGroups groups, Side side, Align align, const IntRect& selection,
                           std::span<const Monitor> monitors) {
  const IntRect& s = selection;
  const bool far_end = toward_far_end(align);
  int64_t x = far_end ? int64_t{s.right} - 1 : s.left;
  int64_t y = far_end ? int64_t{s.bottom} - 1 : s.top;
  if (side == Side::left) x = s.left;
  if (side == Side::right) x = int64_t{s.right} - 1;
  if (side == Side::top) y = s.top;
  if (side == Side::bottom) y = int64_t{s.bottom} - 1;
  const Monitor monitor = monitor_at(monitors, saturate_i32(x), saturate_i32(y));
  const IntRect m = monitor.rect();
  const Sizes z = sizes_at(monitor.scale);
  const int64_t d = z.thickness();
  const int64_t g = z.gap;

  PanelPlacement p;
  p.monitor = m;
  p.scale = monitor.scale;
  p.requested = side;
  p.align = align;
  const uint64_t separators = groups.empty() ? 0 : groups.size() - 1;
  const int64_t length =
      2 * z.padding + times(z.button, item_count(groups)) + times(z.separator, separators);
  p.length = saturate_i32(length);
  p.groups = std::move(groups);

  // The position across, when the panel fits outside the selection on that side.
  const auto outside = [&](Side on) -> std::optional<int64_t> {
    switch (on) {
      case Side::bottom:
        if (int64_t{s.bottom} + d + g <= m.bottom) return int64_t{s.bottom} + g;
        return std::nullopt;
      case Side::top:
        if (int64_t{s.top} - d - g >= m.top) return int64_t{s.top} - d - g;
        return std::nullopt;
      case Side::left:
        if (int64_t{s.left} - d - g >= m.left) return int64_t{s.left} - d - g;
        return std::nullopt;
      case Side::right:
        if (int64_t{s.right} + d + g <= m.right) return int64_t{s.right} + g;
        return std::nullopt;
    }
    return std::nullopt;
  };
  const auto inside = [&]() -> int64_t {
    switch (side) {
      case Side::bottom:
        return std::max<int64_t>(m.top, int64_t{s.bottom} - g - d);
      case Side::top:
        return std::min<int64_t>(int64_t{m.bottom} - d, int64_t{s.top} + g);
      case Side::left:
        return std::min<int64_t>(int64_t{m.right} - d, int64_t{s.left} + g);
      case Side::right:
        return std::max<int64_t>(m.left, int64_t{s.right} - g - d);
    }
    return s.top;
  };
  if (const auto across = outside(side)) {
    p.across = saturate_i32(*across);
    p.taken = side;
  } else if (const auto flipped = outside(opposite(side))) {
    p.across = saturate_i32(*flipped);
    p.taken = opposite(side);
  } else {
    p.across = saturate_i32(inside());
    p.inside = true;
    p.taken = side;
  }

  const bool horizontal = !runs_vertically(side);
  const int64_t start =
      far_end ? (horizontal ? int64_t{s.right} : s.bottom) - length : (horizontal ? s.left : s.top);
  p.start = saturate_i32(start);
  return p;
}

void separate_panels(PanelPlacement& first, PanelPlacement& second, const IntRect& selection) {
  const int64_t g = sizes_at(first.scale).gap;
  if (first.taken == second.taken && first.inside == second.inside) {
    const int64_t first_end = int64_t{first.start} + first.length;
    const int64_t second_end = int64_t{second.start} + second.length;
    if (!(second.start < first_end + g && first.start < second_end + g)) return;
    const bool horizontal = !runs_vertically(first.taken);
    const int64_t total = int64_t{first.length} + g + second.length;
    int64_t block = toward_far_end(first.align)
                        ? (horizontal ? int64_t{selection.right} : selection.bottom) - total
                        : (horizontal ? selection.left : selection.top);
    const int64_t near = horizontal ? first.monitor.left : first.monitor.top;
    const int64_t far = horizontal ? first.monitor.right : first.monitor.bottom;
    block = std::max(near, std::min(far - total, block));
    first.start = saturate_i32(block);
    second.start = saturate_i32(block + first.length + g);
    return;
  }
  const IntRect a = placed_rect(first);
  const IntRect b = placed_rect(second);
  if (!a.intersects(b)) return;
  const bool horizontal = !runs_vertically(second.taken);
  if (toward_far_end(second.align)) {
    second.start = saturate_i32(int64_t{horizontal ? a.left : a.top} - g - second.length);
  } else {
    second.start = saturate_i32(int64_t{horizontal ? a.right : a.bottom} + g);
  }
}

PanelLayout layout_panel_buttons(const PanelPlacement& p) {
  const Side side = p.inside ? opposite(p.taken) : p.taken;
  return layout_button_row(p.groups, placed_rect(p), runs_vertically(p.taken), p.scale, side,
                           p.monitor);
}

PanelLayout layout_button_row(const PanelGroups& groups, const IntRect& panel, bool vertical,
                              float scale, Side side, const IntRect& monitor) {
  const Sizes z = sizes_at(scale);
  const int64_t b = z.button;
  const int64_t s = z.separator;
  PanelLayout layout;
  layout.panel = panel;
  layout.monitor = monitor;
  layout.scale = scale;
  layout.vertical = vertical;
  layout.side = side;
  int64_t x = int64_t{panel.left} + z.padding;
  int64_t y = int64_t{panel.top} + z.padding;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) {
      if (vertical) {
        layout.separators.push_back(rect_of(x, y, x + b, y + s));
        y += s;
      } else {
        layout.separators.push_back(rect_of(x, y, x + s, y + b));
        x += s;
      }
    }
    for (const PanelItem& item : groups[g]) {
      layout.items.push_back({item, rect_of(x, y, x + b, y + b)});
      if (vertical) {
        y += b;
      } else {
        x += b;
      }
    }
  }
  return layout;
}

std::optional<PaletteLayout> palette_geometry(const PanelLayout& panel, uint64_t colours) {
  const auto found = std::find_if(panel.items.begin(), panel.items.end(), [](const PanelButton& b) {
    return b.item.kind == Kind::Palette;
  });
  if (found == panel.items.end()) return std::nullopt;
  const float scale = panel.scale;
  const int64_t c = scaled(26, scale);
  const int64_t p = scaled(4, scale);
  const int64_t long_side = times(c, colours) + 2 * p + 4;
  const int64_t short_side = c + 2 * p + 4;
  const int64_t width = panel.vertical ? short_side : long_side;
  const int64_t height = panel.vertical ? long_side : short_side;
  PaletteLayout palette;
  palette.palette = beside_button(panel, found->rect, width, height);
  palette.swatches = palette_swatches(palette.palette, colours, scale, panel.vertical);
  return palette;
}

IntRect beside_button(const PanelLayout& panel, const IntRect& button, int64_t width,
                      int64_t height) {
  const IntRect& m = panel.monitor;
  const IntRect& p = panel.panel;
  const int64_t gap = half(scaled(8, panel.scale));
  // Outward from the panel when that fits on the monitor, else the other way when that fits,
  // else outward.
  const auto outward = [](bool outward_is_near, int64_t near, int64_t far, int64_t size,
                          int64_t monitor_near, int64_t monitor_far) {
    const bool near_fits = near >= monitor_near;
    const bool far_fits = far + size <= monitor_far;
    if (outward_is_near) return near_fits ? near : far_fits ? far : near;
    return far_fits ? far : near_fits ? near : far;
  };
  int64_t x = 0;
  int64_t y = 0;
  if (!panel.vertical) {
    const int64_t centre = button.left + (int64_t{button.right} - button.left) / 2;
    x = std::max<int64_t>(m.left, std::min<int64_t>(m.right - width, centre - width / 2));
    y = outward(panel.side == Side::top, int64_t{p.top} - gap - height, int64_t{p.bottom} + gap,
                height, m.top, m.bottom);
  } else {
    const int64_t centre = button.top + (int64_t{button.bottom} - button.top) / 2;
    y = std::max<int64_t>(m.top, std::min<int64_t>(m.bottom - height, centre - height / 2));
    x = outward(panel.side == Side::left, int64_t{p.left} - gap - width, int64_t{p.right} + gap,
                width, m.left, m.right);
  }
  return rect_of(x, y, x + width, y + height);
}

std::vector<IntRect> palette_swatches(const IntRect& palette, uint64_t colours, float scale,
                                      bool vertical) {
  const int64_t c = scaled(26, scale);
  const int64_t inset = scaled(4, scale) + 2;
  const int64_t x = int64_t{palette.left} + inset;
  const int64_t y = int64_t{palette.top} + inset;
  std::vector<IntRect> swatches;
  swatches.reserve(colours);
  for (uint64_t i = 0; i < colours; ++i) {
    const int64_t along = times(c, i);
    swatches.push_back(vertical ? rect_of(x, y + along, x + c, y + along + c)
                                : rect_of(x + along, y, x + along + c, y + c));
  }
  return swatches;
}

PanelLayout recording_control_panel(int32_t label_width, bool paused, float scale) {
  const Sizes z = sizes_at(scale);
  const int64_t length = 2 * z.padding + 3 * z.button;
  const PanelGroups groups{{PanelItem::of(Kind::Microphone),
                            PanelItem::of(paused ? Kind::Resume : Kind::Pause),
                            PanelItem::of(Kind::Stop)}};
  const IntRect whole = rect_of(0, 0, int64_t{label_width} + length, z.thickness());
  PanelLayout layout = layout_button_row(
      groups, rect_of(label_width, 0, int64_t{label_width} + length, z.thickness()), false, scale,
      Side::bottom, whole);
  layout.panel = whole;
  return layout;
}

std::optional<PanelSet> layout_panels(const EditorSession& s) {
  if (!s.selection.has_region() || !s.selection_drag.is_none()) return std::nullopt;
  const auto& buttons = s.settings->buttons;
  return panel_set(s.selection.rect, s.settings->panels,
                   split_query_buttons(buttons, 0, buttons.size()), s.frozen.monitors);
}

std::optional<PaletteLayout> palette_layout(const EditorSession& s) {
  if (!s.palette_shown) return std::nullopt;
  const auto panels = layout_panels(s);
  if (!panels) return std::nullopt;
  return palette_geometry(panels->tools, s.palette.size());
}

}  // namespace tessivo

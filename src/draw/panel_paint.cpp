#include "draw/panel_paint.h"

#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "draw/icons.h"
#include "draw/painter.h"
#include "draw/rounded_rect.h"
#include "draw/ui_colours.h"
#include "geometry/scale.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kListeningRed{0xE5, 0x39, 0x35, 255};
constexpr Rgba kForeground{236, 236, 236, 255};

Stroke plain_stroke(double width) { return Stroke::solid(width, LineCap::Butt, LineJoin::Miter); }

struct ButtonState {
  bool enabled = false;
  bool active = false;
};

ButtonState state_of(const PanelItem& item, const EditorPanelView& view) {
  const bool idle = view.active == 0;
  switch (item.kind) {
    case Kind::Tool:
      return {idle, view.tool != Tool::None && view.tool == item.tool};
    case Kind::Query:
      return {idle, view.active == 1 && view.active_button == item.button};
    case Kind::Undo:
      return {idle && view.has_shapes, false};
    case Kind::Pause:
      return {idle && view.pause_enabled, false};
    default:
      return {idle, false};
  }
}

std::optional<IconId> icon_of(Kind kind, bool microphone_on) {
  switch (kind) {
    case Kind::Mask:
      return IconId::Mask;
    case Kind::Undo:
      return IconId::Undo;
    case Kind::Copy:
      return IconId::Copy;
    case Kind::CopyText:
      return IconId::CopyText;
    case Kind::Save:
      return IconId::Save;
    case Kind::Record:
      return IconId::Record;
    case Kind::Close:
      return IconId::Close;
    case Kind::Microphone:
      return microphone_on ? IconId::Microphone : IconId::MicrophoneOff;
    case Kind::Pause:
      return IconId::Pause;
    case Kind::Resume:
      return IconId::Resume;
    case Kind::Stop:
      return IconId::Stop;
    default:
      return std::nullopt;
  }
}

void fill_rounded(Painter& painter, double x, double y, double w, double h, double radius,
                  Rgba colour) {
  if (const auto path = rounded_rect_path(x, y, w, h, radius)) painter.fill_path(*path, colour);
}

void draw_separator(Painter& painter, const IntRect& r) {
  const double x = r.left;
  const double y = r.top;
  const double w = double(r.width());
  const double h = double(r.height());
  const Rgba hairline = kWhite.with_alpha(30);
  if (h > w) {
    painter.fill_rect(x + w / 2 - 0.5, y + 0.22 * h, 1, 0.56 * h, hairline);
  } else {
    painter.fill_rect(x + 0.22 * w, y + h / 2 - 0.5, 0.56 * w, 1, hairline);
  }
}

void draw_palette_dot(Painter& painter, const IntRect& square, const EditorPanelView& view,
                      double s) {
  const double radius = std::min(std::max(double(view.width) / 2 + 3, 4.0), 9.0) * s;
  const auto circle = circle_path((square.left + double(square.right)) / 2,
                                  (square.top + double(square.bottom)) / 2, radius);
  if (!circle) return;
  painter.fill_path(*circle, Rgba::from_word(view.colour).opaque());
  painter.stroke_path(*circle, plain_stroke(1.5 * s), kWhite.with_alpha(200));
}

// A google or translate button's letters; the other pictures are icons.
std::optional<std::string> query_letters(Icon icon) {
  if (icon == Icon::google) return "G";
  if (icon == Icon::translate) return "A\xD0\xAF";
  return std::nullopt;
}

}  // namespace

void fill_circle(PixmapView target, float cx, float cy, float radius, uint32_t colour) {
  const auto circle = circle_path(cx, cy, radius);
  if (!circle) return;
  Painter painter(target);
  painter.fill_path(*circle, Rgba::from_word(colour));
}

void draw_panel_background(PixmapView target, const IntRect& rect, float scale) {
  const double s = scale;
  const double x = rect.left;
  const double y = rect.top;
  const double w = double(rect.width());
  const double h = double(rect.height());
  const double r = 10 * s;
  Painter painter(target);
  struct Shadow {
    double grow;
    uint8_t alpha;
  };
  for (const Shadow shadow : {Shadow{4 * s, 10}, Shadow{2.5 * s, 16}, Shadow{s, 26}}) {
    const double g = shadow.grow;
    fill_rounded(painter, x - g, y - g + s, w + 2 * g, h + 2 * g, r + g,
                 kBlack.with_alpha(shadow.alpha));
  }
  const auto body = rounded_rect_path(x, y, w, h, r);
  if (!body) return;
  painter.fill_path(*body, Rgba{32, 32, 32, 246});
  painter.stroke_path(*body, plain_stroke(1), kWhite.with_alpha(22));
}

std::vector<ChromeText> draw_panel(PixmapView target, const PanelLayout& layout,
                                   const EditorPanelView& view) {
  const float s = layout.scale;
  const double f = scaled(2, s);
  draw_panel_background(target, layout.panel, s);
  Painter painter(target);
  for (const IntRect& separator : layout.separators) draw_separator(painter, separator);

  std::vector<ChromeText> texts;
  for (const PanelButton& button : layout.items) {
    const PanelItem& item = button.item;
    const IntRect& sq = button.rect;
    const ButtonState state = state_of(item, view);
    const double l = sq.left;
    const double t = sq.top;
    const double w = double(sq.width());
    const double h = double(sq.height());
    if (state.active) {
      const bool red = item.kind == Kind::Query && view.listening;
      fill_rounded(painter, l + f, t + f, w - 2 * f, h - 2 * f, 6 * s,
                   red ? kListeningRed : kAccent);
    } else if (state.enabled && !view.hover.is_none() && view.hover == item) {
      fill_rounded(painter, l + f, t + f, w - 2 * f, h - 2 * f, 6 * s, kWhite.with_alpha(26));
    }
    const Rgba fg = state.active    ? kWhite
                    : state.enabled ? kForeground
                                    : kForeground.with_alpha(80);

    switch (item.kind) {
      case Kind::Palette:
        draw_palette_dot(painter, sq, view, s);
        break;
      case Kind::Tool:
        draw_icon(target, icon_parts(tool_icon(item.tool)), sq, fg.word(), s);
        break;
      case Kind::Query: {
        const Icon icon = item.button < view.icons.size() ? view.icons[item.button] : Icon::images;
        if (auto letters = query_letters(icon)) {
          const int32_t size = count_code_points(*letters) == 1 ? scaled(17, s) : scaled(13, s);
          texts.push_back({std::move(*letters), sq, size, fg.word(), true});
        } else {
          draw_icon(target, icon_parts(icon == Icon::question ? IconId::Question : IconId::Images),
                    sq, fg.word(), s);
        }
        break;
      }
      default:
        if (const auto id = icon_of(item.kind, view.microphone_on)) {
          draw_icon(target, icon_parts(*id), sq, fg.word(), s);
        }
        break;
    }

    if (item.kind == Kind::Microphone && view.microphone_on) {
      draw_level_bar(target, sq, view.microphone_level, s);
    }
    if (item.kind == Kind::Mask && view.download_fraction) {
      draw_level_bar(target, sq, *view.download_fraction, s);
    }
  }
  return texts;
}

void draw_level_bar(PixmapView target, const IntRect& square, float value, float scale) {
  const double s = scale;
  const double g = std::max(2 * s, 1.5);
  const double x = square.left + 8 * s;
  const double y = square.bottom - 6 * s;
  const double track = double(square.width()) - 16 * s;
  const double filled =
      std::isnan(value) ? g : std::max(std::clamp(double(value), 0.0, 1.0) * track, g);
  Painter painter(target);
  fill_rounded(painter, x, y, track, g, g / 2, kForeground.with_alpha(46));
  fill_rounded(painter, x, y, filled, g, g / 2, kAccent);
}

void draw_palette(PixmapView target, const PaletteLayout& palette,
                  std::span<const uint32_t> colours, uint64_t current, float scale) {
  const double s = scale;
  draw_panel_background(target, palette.palette, scale);
  Painter painter(target);
  const size_t n = std::min(palette.swatches.size(), colours.size());
  for (size_t i = 0; i < n; ++i) {
    const IntRect& sw = palette.swatches[i];
    const double cx = (sw.left + double(sw.right)) / 2;
    const double cy = (sw.top + double(sw.bottom)) / 2;
    if (const auto dot = circle_path(cx, cy, 8 * s)) {
      painter.fill_path(*dot, Rgba::from_word(colours[i]).opaque());
      painter.stroke_path(*dot, plain_stroke(1), kWhite.with_alpha(60));
    }
    if (i == current) {
      if (const auto ring = circle_path(cx, cy, 11 * s)) {
        painter.stroke_path(*ring, plain_stroke(2 * s), kWhite);
      }
    }
  }
}

}  // namespace tessivo

#include "draw/click_highlight.h"

#include <algorithm>
#include <cmath>

#include "draw/painter.h"
#include "draw/ui_colours.h"

namespace tessivo {
namespace {

constexpr float kRingSeconds = 0.5f;
constexpr float kFadeSeconds = 0.2f;
constexpr float kGrowSeconds = 0.06f;

// `fraction` (0 to 1) of full alpha as a byte, truncated.
uint8_t alpha_byte(double fraction) { return uint8_t(std::clamp(fraction * 255, 0.0, 255.0)); }

Stroke plain_stroke(double width) { return Stroke::solid(width, LineCap::Butt, LineJoin::Miter); }

}  // namespace

void ClickTracker::update(float t, float px, float py, bool pressed, bool held) {
  const auto press = [&] {
    clicks.push_back({px, py, t});
    state = Held;
    pressed_at = t;
    x = px;
    y = py;
  };
  if (pressed) {
    press();
    if (!held) {  // down and up again between two frames
      state = Released;
      released_at = t;
    }
  } else if (held) {
    if (!was_held) {
      press();  // a press the recorder did not report
    } else if (state != Idle) {
      x = px;
      y = py;
    }
  } else if (state == Held) {
    state = Released;
    released_at = t;
  }
  was_held = held;
  std::erase_if(clicks, [t](const Click& c) { return t - c.time >= kRingSeconds; });
  if (state == Released && t - released_at >= kFadeSeconds) state = Idle;
}

std::vector<ClickHighlight> click_highlights(const ClickTracker& tracker, float t, float scale) {
  std::vector<ClickHighlight> out;
  const float s = scale;
  if (tracker.state != ClickTracker::Idle) {
    const float h = std::clamp((t - tracker.pressed_at) / kGrowSeconds, 0.0f, 1.0f);
    const float fade = tracker.state == ClickTracker::Held
                           ? 1.0f
                           : 1 - std::clamp((t - tracker.released_at) / kFadeSeconds, 0.0f, 1.0f);
    out.push_back(
        {tracker.x, tracker.y, 14 * s * (0.7f + 0.3f * h), fade * std::max(h, 0.5f), false});
  }
  for (const auto& click : tracker.clicks) {
    const float u = std::clamp(2 * (t - click.time), 0.0f, 1.0f);
    const float v = 1 - u;
    out.push_back({click.x, click.y, s * (10 + 22 * (1 - v * v * v)), v * v, true});
  }
  return out;
}

void draw_click_highlight(PixmapView frame, const ClickHighlight& highlight, float scale) {
  const auto circle = circle_path(highlight.x, highlight.y, highlight.radius);
  if (!circle) return;
  const double a = std::clamp(double(highlight.alpha), 0.0, 1.0);
  const double s = scale;
  Painter painter(frame);
  if (highlight.ring) {
    painter.stroke_path(*circle, plain_stroke(4 * s), Rgba{255, 255, 255, alpha_byte(0.6 * a)});
    painter.stroke_path(*circle, plain_stroke(2 * s), kAccent.with_alpha(alpha_byte(a)));
  } else {
    painter.fill_path(*circle, kAccent.with_alpha(alpha_byte(0.34 * a)));
  }
}

}  // namespace tessivo

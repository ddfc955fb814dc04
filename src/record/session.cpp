#include "record/session.h"

#include <algorithm>
#include <cstdio>

#include "editor/panels.h"
#include "geometry/scale.h"
#include "text/text.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

constexpr uint32_t kRed = 0xFF3539E5;   // #E53935
constexpr uint32_t kGrey = 0xFF9E9E9E;  // #9E9E9E

}  // namespace

std::string recording_time_text(uint64_t recorded_ms) {
  char text[48];
  std::snprintf(text, sizeof text, "%02llu:%02llu",
                static_cast<unsigned long long>(recorded_ms / 60000),
                static_cast<unsigned long long>(recorded_ms / 1000 % 60));
  return text;
}

uint32_t recording_frame_color(const RecordingShared& shared) {
  return shared.clock().running() ? kRed : kGrey;
}

RecordingSession::RecordingSession(std::shared_ptr<RecordingShared> shared,
                                   const IntRect& panel_rect, const IntRect& monitor_rect,
                                   float scale, int32_t time_label_width, Instant created)
    : shared_(std::move(shared)),
      panel_rect_(panel_rect),
      monitor_rect_(monitor_rect),
      scale_(scale),
      time_label_width_(time_label_width),
      created_(created) {}

PanelLayout RecordingSession::layout() const {
  const bool paused = shared_->clock().paused_at.has_value();
  return recording_control_panel(time_label_width_, paused, scale_);
}

std::optional<uint32_t> RecordingSession::countdown(Instant now) const {
  if (shared_->clock().started) return std::nullopt;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - created_).count();
  if (seconds < 3) return uint32_t(3 - std::max<int64_t>(seconds, 0));
  return std::nullopt;
}

bool RecordingSession::countdown_running() const { return !shared_->clock().started; }

PanelView RecordingSession::view(Instant now) const {
  PanelView v;
  if (const auto count = countdown(now)) {
    v.time_text = std::to_string(*count);
  } else {
    v.time_text = recording_time_text(shared_->recorded_ms);
  }
  v.hover = hover_;
  v.paused = shared_->clock().paused_at.has_value();
  v.microphone_on = shared_->microphone_on;
  if (v.microphone_on) v.level_bars = std::min<uint32_t>(shared_->level, 1000) * 20 / 1000;
  return v;
}

EditorPanelView RecordingSession::panel_state(const PanelView& v) const {
  EditorPanelView state;
  state.hover = v.hover;
  state.microphone_on = v.microphone_on;
  state.microphone_level = float(std::min<uint32_t>(shared_->level, 1000)) / 1000.0f;
  state.pause_enabled = !countdown_running();
  return state;
}

PanelItem RecordingSession::hit_test(int32_t x, int32_t y) const {
  for (const PanelButton& button : layout().items) {
    if (button.rect.contains(x, y)) return button.item;
  }
  return PanelItem::none();
}

void RecordingSession::tick(RecordingSessionHost& host) {
  const Instant now = host.now();
  if (!countdown(now) && !shared_->clock().started) {
    shared_->start(now);
    host.invalidate(RecordingWindow::Frame);
  }
  if (auto problem = shared_->take_microphone_problem()) {
    host.remember_microphone(false);
    host.notify_error(translate("The microphone isn't available"), *problem);
  }
  if (!last_view_ || view(now) != *last_view_) host.invalidate(RecordingWindow::Panel);
}

bool RecordingSession::press(RecordingSessionHost& host, PanelItem item) {
  switch (item.kind) {
    case Kind::Microphone: {
      const bool on = !shared_->microphone_on;
      shared_->microphone_on = on;
      host.remember_microphone(on);
      break;
    }
    case Kind::Pause:
      if (countdown_running()) return false;
      shared_->pause(host.now());
      break;
    case Kind::Resume:
      shared_->resume(host.now());
      break;
    case Kind::Stop:
      return true;
    default:
      return false;
  }
  host.invalidate(RecordingWindow::Frame);
  host.invalidate(RecordingWindow::Panel);
  host.hide_hint();
  hover_ = PanelItem::none();
  return false;
}

void RecordingSession::set_hover(RecordingSessionHost& host, PanelItem item) {
  if (item == hover_) return;
  hover_ = item;
  host.invalidate(RecordingWindow::Panel);
  std::string text;
  switch (item.kind) {
    case Kind::Microphone:
      text = shared_->microphone_on ? translate("Turn the microphone off")
                                    : translate("Turn the microphone on");
      break;
    case Kind::Pause:
      if (!countdown_running()) text = translate("Pause");
      break;
    case Kind::Resume:
      text = translate("Go on recording");
      break;
    case Kind::Stop:
      text = std::string(translate("Stop")) + " \u00B7 " + host.hotkey_text();
      break;
    default:
      break;
  }
  if (text.empty()) {
    host.hide_hint();
    return;
  }
  hint_text_ = std::move(text);
  const TextSize size = host.measure_hint(hint_text_);
  const int64_t width = int64_t{size.width} + 2 * int64_t{scaled(9, scale_)};
  const int64_t height = int64_t{size.height} + 2 * int64_t{scaled(5, scale_)};
  IntRect button;
  for (const PanelButton& b : layout().items) {
    if (b.item == item) {
      button = b.rect;
      break;
    }
  }
  int64_t x = int64_t{panel_rect_.left} + button.left - width / 2 + button.width() / 2;
  x = std::max<int64_t>(monitor_rect_.left, std::min<int64_t>(monitor_rect_.right - width, x));
  const int64_t gap = scaled(6, scale_);
  int64_t y = int64_t{panel_rect_.top} - height - gap;
  if (y < monitor_rect_.top) y = int64_t{panel_rect_.bottom} + gap;
  host.show_hint(
      {saturate_i32(x), saturate_i32(y), saturate_i32(x + width), saturate_i32(y + height)});
}

}  // namespace tessivo

#pragma once
// The recording's control panel as the UI thread runs it: the countdown, the recorded time,
// the Microphone, Pause or Resume and Stop buttons and the hint that names the button under the
// cursor. The Win32 side feeds it timer ticks, clicks and mouse moves and does what it asks of
// its host: repaint a window, place or hide the hint, measure a text, show a notice.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/rect.h"
#include "editor/editor_host.h"
#include "panel/panel.h"
#include "record/clock.h"

namespace tessivo {

// What the panel shows; the level counts only while the microphone is on in both.
struct PanelView {
  std::string time_text;
  PanelItem hover;
  bool paused = false;
  bool microphone_on = false;
  uint32_t level_bars = 0;  // 0..20
  friend bool operator==(const PanelView& a, const PanelView& b) {
    return a.time_text == b.time_text && a.hover == b.hover && a.paused == b.paused &&
           a.microphone_on == b.microphone_on &&
           (!a.microphone_on || !b.microphone_on || a.level_bars == b.level_bars);
  }
};

// "00:00", "01:05", "75:03", "100:00": minutes are not wrapped.
std::string recording_time_text(uint64_t recorded_ms);

// Red while the clock runs, grey during the countdown and while paused; a colour word (red in
// the low byte), opaque.
uint32_t recording_frame_color(const RecordingShared& shared);

enum class RecordingWindow : uint8_t { Frame, Panel, Hint };

class RecordingSessionHost {
 public:
  virtual ~RecordingSessionHost() = default;
  virtual Instant now() = 0;
  // Repaints the window at its next paint, without erasing it.
  virtual void invalidate(RecordingWindow window) = 0;
  virtual void hide_hint() = 0;
  // Moves and sizes the hint window to `where` (screen coordinates), repaints it and shows it
  // without activating it.
  virtual void show_hint(const IntRect& where) = 0;
  // The text's size in the hint's font.
  virtual TextSize measure_hint(std::string_view text) = 0;
  // An error notice; the title is translated, the text is shown as it is.
  virtual void notify_error(std::string_view title, std::string_view text) = 0;
  // The capture hotkey of the settings in force, as its text ("PrintScreen").
  virtual std::string hotkey_text() = 0;
  // The microphone choice the next recording starts with.
  virtual void remember_microphone(bool on) = 0;
};

class RecordingSession {
 public:
  RecordingSession(std::shared_ptr<RecordingShared> shared, const IntRect& panel_rect,
                   const IntRect& monitor_rect, float scale, int32_t time_label_width,
                   Instant created);

  // The panel's row of buttons, in panel coordinates.
  PanelLayout layout() const;
  // 3, 2, 1 from the windows' start; none once recording began or after the third second.
  std::optional<uint32_t> countdown(Instant now) const;
  PanelView view(Instant now) const;
  // What draw_panel is given for that view.
  EditorPanelView panel_state(const PanelView& view) const;
  // The button under a point in panel coordinates; none over no button.
  PanelItem hit_test(int32_t x, int32_t y) const;

  // Every 50 ms: begins recording after the countdown, shows a microphone problem and repaints
  // the panel when what it shows changed.
  void tick(RecordingSessionHost& host);
  // A click on a button; true for Stop, which the caller carries out.
  bool press(RecordingSessionHost& host, PanelItem item);
  void set_hover(RecordingSessionHost& host, PanelItem item);
  // The panel was painted showing `view`.
  void painted(PanelView view) { last_view_ = std::move(view); }

  const std::shared_ptr<RecordingShared>& shared() const { return shared_; }
  const std::string& hint_text() const { return hint_text_; }
  PanelItem hover() const { return hover_; }
  float scale() const { return scale_; }
  int32_t time_label_width() const { return time_label_width_; }
  const IntRect& panel_rect() const { return panel_rect_; }

 private:
  // Pause counts only once the recording began.
  bool countdown_running() const;

  std::shared_ptr<RecordingShared> shared_;
  IntRect panel_rect_;
  IntRect monitor_rect_;
  float scale_ = 1;
  int32_t time_label_width_ = 0;
  Instant created_;
  std::string hint_text_;
  std::optional<PanelView> last_view_;
  PanelItem hover_;
};

}  // namespace tessivo

#include "record/session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/panels.h"
#include "fake_clock.h"

namespace tessivo {
namespace {

using namespace std::chrono_literals;
using Kind = PanelItem::Kind;
using test::at;

constexpr PanelItem item(Kind kind) { return PanelItem::of(kind); }

class FakeSessionHost : public RecordingSessionHost {
 public:
  Instant now() override { return clock.now(); }
  void invalidate(RecordingWindow window) override {
    calls.push_back(window == RecordingWindow::Frame   ? "invalidate frame"
                    : window == RecordingWindow::Panel ? "invalidate panel"
                                                       : "invalidate hint");
  }
  void hide_hint() override { calls.push_back("hide hint"); }
  void show_hint(const IntRect& r) override {
    hint = r;
    calls.push_back("show hint");
  }
  TextSize measure_hint(std::string_view text) override { return {int32_t(text.size()) * 7, 16}; }
  void notify_error(std::string_view title, std::string_view text) override {
    calls.push_back("notice " + std::string(title) + ": " + std::string(text));
  }
  std::string hotkey_text() override { return "PrintScreen"; }
  void remember_microphone(bool on) override {
    remembered = on;
    calls.push_back(on ? "remember on" : "remember off");
  }

  std::vector<std::string> take() { return std::exchange(calls, {}); }

  test::FakeClock clock;
  std::vector<std::string> calls;
  IntRect hint;
  bool remembered = false;
};

using Calls = std::vector<std::string>;

struct Fixture {
  explicit Fixture(IntRect panel = {800, 500, 948, 540}, IntRect monitor = {0, 0, 1920, 1080},
                   float scale = 1)
      : shared(std::make_shared<RecordingShared>(false)),
        session(shared, panel, monitor, scale, 44, host.clock.now()) {}
  // Past the countdown, with the first tick that begins the recording.
  void begin() {
    host.clock.advance(3s);
    session.tick(host);
    host.take();
  }
  FakeSessionHost host;
  std::shared_ptr<RecordingShared> shared;
  RecordingSession session;
};

TEST(RecordingTime, MinutesAreNotWrapped) {
  const struct {
    uint64_t ms;
    const char* text;
  } cases[] = {{0, "00:00"},         {999, "00:00"},       {65'000, "01:05"},
               {3'599'999, "59:59"}, {4'503'000, "75:03"}, {5'999'999, "99:59"},
               {6'000'000, "100:00"}};
  for (const auto& c : cases) EXPECT_EQ(recording_time_text(c.ms), c.text) << c.ms;
}

TEST(PanelView, TheLevelCountsOnlyWhileTheMicrophoneIsOnInBoth) {
  const PanelView off{"00:01", {}, false, false, 3};
  const PanelView off_other_level{"00:01", {}, false, false, 9};
  const PanelView on{"00:01", {}, false, true, 3};
  const PanelView on_other_level{"00:01", {}, false, true, 9};
  EXPECT_EQ(off, off_other_level);
  EXPECT_NE(on, on_other_level);
  EXPECT_NE(on, off);
  EXPECT_EQ(on, on);
  EXPECT_NE(on, (PanelView{"00:02", {}, false, true, 3}));
  EXPECT_NE(on, (PanelView{"00:01", item(Kind::Stop), false, true, 3}));
  EXPECT_NE(on, (PanelView{"00:01", {}, true, true, 3}));
}

TEST(RecordingSession, TheCountdownBeginsTheRecordingAtTheFirstTickAfterThreeSeconds) {
  Fixture f;
  const struct {
    Duration time;
    const char* text;
    bool started;
  } steps[] = {{0ms, "3", false},
               {999ms, "3", false},
               {1s, "2", false},
               {2500ms, "1", false},
               {3050ms, "00:00", true}};
  uint32_t grey = recording_frame_color(*f.shared);
  EXPECT_EQ(grey, 0xFF9E9E9Eu);
  for (const auto& s : steps) {
    f.host.clock.advance(s.time - (f.host.clock.now() - at(0s)));
    f.session.tick(f.host);
    EXPECT_EQ(f.session.view(f.host.clock.now()).time_text, s.text);
    EXPECT_EQ(f.shared->clock().started.has_value(), s.started);
  }
  EXPECT_EQ(f.shared->clock().started, at(3050ms));
  EXPECT_EQ(recording_frame_color(*f.shared), 0xFF3539E5u);  // #E53935
  f.shared->recorded_ms = 75'000;
  EXPECT_EQ(f.session.view(f.host.clock.now()).time_text, "01:15");
}

TEST(RecordingSession, ATickRepaintsThePanelOnlyWhenItsViewChanged) {
  Fixture f;
  f.session.tick(f.host);
  EXPECT_EQ(f.host.take(), Calls{"invalidate panel"});  // nothing painted yet
  f.session.painted(f.session.view(f.host.clock.now()));
  f.session.tick(f.host);
  EXPECT_EQ(f.host.take(), Calls{});
  f.host.clock.advance(1s);
  f.session.tick(f.host);
  EXPECT_EQ(f.host.take(), Calls{"invalidate panel"});  // "2"
  f.session.painted(f.session.view(f.host.clock.now()));
  f.shared->level = 700;  // the microphone is off: the meter does not count
  f.session.tick(f.host);
  EXPECT_EQ(f.host.take(), Calls{});
  f.shared->microphone_on = true;
  f.session.tick(f.host);
  EXPECT_EQ(f.host.take(), Calls{"invalidate panel"});
  f.session.painted(f.session.view(f.host.clock.now()));
  EXPECT_EQ(f.session.view(f.host.clock.now()).level_bars, 14u);
  f.shared->level = 720;  // the same 20th
  f.session.tick(f.host);
  EXPECT_EQ(f.host.take(), Calls{});
  f.shared->level = 750;
  f.session.tick(f.host);
  EXPECT_EQ(f.host.take(), Calls{"invalidate panel"});
}

TEST(RecordingSession, AMicrophoneProblemIsShownOnceAndTurnsTheChoiceOff) {
  Fixture f;
  f.session.painted(f.session.view(f.host.clock.now()));
  f.shared->microphone_on = true;
  f.shared->report_microphone_problem("first");
  f.shared->report_microphone_problem("No device (0x88890004)");  // replaces the first
  EXPECT_FALSE(f.shared->microphone_on);
  EXPECT_EQ(f.shared->level, 0u);
  f.host.remembered = true;
  f.session.tick(f.host);
  EXPECT_EQ(
      f.host.take(),
      (Calls{"remember off", "notice The microphone isn't available: No device (0x88890004)"}));
  f.session.tick(f.host);
  EXPECT_EQ(f.host.take(), Calls{});
}

TEST(RecordingSession, PressesDuringTheCountdownAndAfter) {
  Fixture f;
  // Pause in the countdown does nothing, repaints nothing.
  EXPECT_FALSE(f.session.press(f.host, item(Kind::Pause)));
  EXPECT_EQ(f.host.take(), Calls{});
  EXPECT_FALSE(f.shared->clock().paused_at);

  // The microphone can be switched in every state; the choice is remembered.
  EXPECT_FALSE(f.session.press(f.host, item(Kind::Microphone)));
  EXPECT_TRUE(f.shared->microphone_on);
  EXPECT_EQ(f.host.take(),
            (Calls{"remember on", "invalidate frame", "invalidate panel", "hide hint"}));

  f.begin();
  f.host.clock.advance(2s);
  EXPECT_FALSE(f.session.press(f.host, item(Kind::Pause)));
  EXPECT_EQ(f.host.take(), (Calls{"invalidate frame", "invalidate panel", "hide hint"}));
  EXPECT_EQ(recording_frame_color(*f.shared), 0xFF9E9E9Eu);
  EXPECT_EQ(f.session.layout().items[1].item, item(Kind::Resume));
  EXPECT_TRUE(f.session.view(f.host.clock.now()).paused);
  f.host.clock.advance(10s);
  EXPECT_EQ(f.shared->clock().elapsed(f.host.clock.now()), 2s);
  EXPECT_FALSE(f.session.press(f.host, item(Kind::Resume)));
  f.host.clock.advance(1s);
  EXPECT_EQ(f.shared->clock().elapsed(f.host.clock.now()), 3s);
  EXPECT_EQ(f.session.layout().items[1].item, item(Kind::Pause));

  f.host.take();
  EXPECT_TRUE(f.session.press(f.host, item(Kind::Stop)));
  EXPECT_FALSE(f.session.press(f.host, PanelItem::none()));
  EXPECT_EQ(f.host.take(), Calls{});
}

TEST(RecordingSession, HoverShowsTheButtonsHintsAboveThePanel) {
  Fixture f;  // panel 800,500 148 x 40; buttons of 32 from x 48
  const auto hover = [&](Kind kind) {
    f.session.set_hover(f.host, item(kind));
    return f.session.hint_text();
  };
  EXPECT_EQ(hover(Kind::Microphone), "Turn the microphone on");
  EXPECT_EQ(f.host.take(), (Calls{"invalidate panel", "show hint"}));
  f.session.set_hover(f.host, item(Kind::Microphone));  // the same: nothing
  EXPECT_EQ(f.host.take(), Calls{});

  // Pause in the countdown: no hint.
  f.session.set_hover(f.host, item(Kind::Pause));
  EXPECT_EQ(f.host.take(), (Calls{"invalidate panel", "hide hint"}));

  EXPECT_EQ(hover(Kind::Stop), "Stop \u00B7 PrintScreen");
  const IntRect stop = f.session.layout().items[2].rect;
  const int32_t width = int32_t(f.session.hint_text().size()) * 7 + 18, height = 16 + 10;
  EXPECT_EQ(f.host.hint, (IntRect{800 + stop.left - width / 2 + 16, 500 - height - 6,
                                  800 + stop.left - width / 2 + 16 + width, 500 - 6}));

  f.session.set_hover(f.host, PanelItem::none());
  EXPECT_EQ(f.host.take(),
            (Calls{"invalidate panel", "show hint", "invalidate panel", "hide hint"}));

  f.begin();
  EXPECT_EQ(hover(Kind::Pause), "Pause");
  f.session.press(f.host, item(Kind::Microphone));
  EXPECT_EQ(f.session.hover(), PanelItem::none());  // the next move shows the hint again
  EXPECT_EQ(hover(Kind::Microphone), "Turn the microphone off");
  f.session.press(f.host, item(Kind::Pause));
  EXPECT_EQ(hover(Kind::Resume), "Go on recording");
}

TEST(RecordingSession, TheHintStaysOnTheMonitor) {
  const IntRect monitor{1920, 0, 3840, 1080};
  const struct {
    const char* name;
    IntRect panel;
    bool below;
    bool pushed_left;
  } cases[] = {
      {"middle", {2500, 500, 2648, 540}, false, false},
      {"top edge", {2500, 0, 2648, 40}, true, false},
      {"right edge", {3692, 500, 3840, 540}, false, true},
      {"top right corner", {3692, 10, 3840, 50}, true, true},
  };
  for (const auto& c : cases) {
    Fixture f(c.panel, monitor);
    f.session.set_hover(f.host, item(Kind::Stop));
    const IntRect hint = f.host.hint;
    EXPECT_EQ(hint.top >= c.panel.bottom, c.below) << c.name;
    EXPECT_EQ(hint.top, c.below ? c.panel.bottom + 6 : c.panel.top - 26 - 6) << c.name;
    EXPECT_EQ(hint.right == monitor.right, c.pushed_left) << c.name;
    EXPECT_GE(hint.left, monitor.left) << c.name;
    EXPECT_LE(hint.right, monitor.right) << c.name;
  }
}

TEST(RecordingSession, TheHitTestFindsTheButtonsOfTheLayout) {
  Fixture f({0, 0, 148, 40}, {0, 0, 1920, 1080}, 1);
  const PanelLayout layout = f.session.layout();
  EXPECT_EQ(layout, recording_control_panel(44, false, 1));
  for (const PanelButton& b : layout.items) {
    EXPECT_EQ(f.session.hit_test(b.rect.left, b.rect.top), b.item);
    EXPECT_EQ(f.session.hit_test(b.rect.right - 1, b.rect.bottom - 1), b.item);
  }
  EXPECT_EQ(f.session.hit_test(10, 20), PanelItem::none());  // the time label
  EXPECT_EQ(f.session.hit_test(layout.items[2].rect.right, 20), PanelItem::none());
  EXPECT_EQ(f.session.hit_test(-1, -1), PanelItem::none());
}

TEST(RecordingSession, ThePanelsStateDimsPauseUntilTheRecordingBegan) {
  Fixture f;
  f.shared->microphone_on = true;
  f.shared->level = 500;
  EditorPanelView state = f.session.panel_state(f.session.view(f.host.clock.now()));
  EXPECT_FALSE(state.pause_enabled);
  EXPECT_TRUE(state.microphone_on);
  EXPECT_FLOAT_EQ(state.microphone_level, 0.5f);
  f.begin();
  state = f.session.panel_state(f.session.view(f.host.clock.now()));
  EXPECT_TRUE(state.pause_enabled);
}

}  // namespace
}  // namespace tessivo

// The editor core driven through a fake host: freezing, the selection made with the mouse and
// the keys, closing and starting over, the areas it repaints, and what it paints.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/chrome.h"
#include "fake_host.h"

namespace tessivo {
namespace {

using test::FakeHost;

// Two monitors side by side, the right one at 150 %; two windows, one on each.
constexpr IntRect kWindowA{20, 30, 120, 90};
constexpr IntRect kWindowB{220, 40, 330, 140};
const Monitor kLeft{0, 0, 200, 300, 1.0f};
const Monitor kRight{200, 0, 400, 300, 1.5f};

std::shared_ptr<const Settings> settings_with(std::vector<std::string> colors, float width) {
  auto s = std::make_shared<Settings>(Settings::default_for(0));
  s->colors = std::move(colors);
  s->width = width;
  return s;
}

std::shared_ptr<const Settings> default_settings() {
  return std::make_shared<const Settings>(Settings::default_for(0));
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.screen = test::fake_screen(400, 300, {kLeft, kRight}, {kWindowA, kWindowB});
    host.texts.measure_fails = true;  // no size badge unless a test asks for it
  }

  // Opens a session with the cursor at an image point (the origin is 0, 0).
  void open(IntPoint cursor = {5, 5}) {
    host.cursor_screen = cursor;
    ASSERT_TRUE(editor.freeze_screen(default_settings()));
    ASSERT_TRUE(editor.session);
  }
  EditorSession& s() { return *editor.session; }

  // A press, moves and a release, each move also setting the cursor.
  void drag(std::vector<IntPoint> points) {
    editor.mouse_down(points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i) editor.mouse_move(points[i].x, points[i].y);
    editor.left_up();
  }

  std::optional<IntRect> selected() const {
    if (!editor.session || !editor.session->selection.valid) return std::nullopt;
    return editor.session->selection.rect;
  }

  FakeHost host;
  Editor editor{host};
};

// --- Freezing -----------------------------------------------------------------------------

TEST_F(EditorTest, FreezeBuildsTheSessionAroundTheGrab) {
  host.screen.origin_x = -400;  // a monitor left of the primary one
  host.screen.origin_y = -20;
  host.cursor_screen = IntPoint{-400 + 50, -20 + 60};  // over window A
  const auto shown = editor.freeze_screen(settings_with({"#112233", "nonsense", "#44556680"}, 7));
  ASSERT_EQ(shown, (IntRect{-400, -20, 0, 280}));
  const EditorSession& session = s();
  EXPECT_EQ(session.palette,
            (std::vector<Color>{rgba(0x11, 0x22, 0x33), rgba(0x44, 0x55, 0x66, 0x80)}));
  EXPECT_EQ(session.colour_index, 0u);
  EXPECT_EQ(session.width, 7.0f);
  EXPECT_EQ(session.bounds, (IntRect{0, 0, 400, 300}));
  EXPECT_EQ(session.hover_window, kWindowA);
  EXPECT_EQ(session.tool, Tool::None);
  EXPECT_FALSE(session.selection.valid);
  ASSERT_NE(host.surface, nullptr);
  EXPECT_EQ(host.surface->pixmap().width(), 400);
  EXPECT_EQ(host.surface->pixmap().height(), 300);
  // The hover window is painted as soon as the window shows.
  EXPECT_EQ(host.last_invalidated(), kWindowA);
}

TEST_F(EditorTest, PaletteColourAndWidthAtTheStart) {
  struct Case {
    const char* name;
    std::vector<std::string> colors;
    float setting_width;
    uint64_t remembered_colour;
    std::optional<float> remembered_width;
    std::vector<Color> palette;
    uint64_t colour_index;
    float width;
  };
  const Case cases[] = {
      {"first session",
       {"#FF0000", "#00FF00"},
       4,
       0,
       std::nullopt,
       {rgba(255, 0, 0), rgba(0, 255, 0)},
       0,
       4},
      {"no valid colour", {"red", "#12"}, 4, 0, std::nullopt, {kFallbackColour}, 0, 4},
      {"no colour at all", {}, 4, 3, std::nullopt, {kFallbackColour}, 0, 4},
      {"colour beyond a shorter palette",
       {"#010101", "#020202", "#030303"},
       4,
       7,
       12,
       {rgba(1, 1, 1), rgba(2, 2, 2), rgba(3, 3, 3)},
       2,
       12},
      {"remembered width wins",
       {"#010101", "#020202", "#030303"},
       30,
       2,
       12,
       {rgba(1, 1, 1), rgba(2, 2, 2), rgba(3, 3, 3)},
       2,
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor fresh(host);
    fresh.remembered_colour = c.remembered_colour;
    fresh.remembered_width = c.remembered_width;
    ASSERT_TRUE(fresh.freeze_screen(settings_with(c.colors, c.setting_width)));
    EXPECT_EQ(fresh.session->palette, c.palette);
    EXPECT_EQ(fresh.session->colour_index, c.colour_index);
    EXPECT_EQ(fresh.session->width, c.width);
  }
}

TEST_F(EditorTest, ClosingRemembersColourAndWidthForTheNextSession) {
  host.cursor_screen = IntPoint{5, 5};
  ASSERT_TRUE(editor.freeze_screen(settings_with({"#010101", "#020202", "#030303"}, 4)));
  s().colour_index = 2;
  editor.wheel(8 * 120);  // 4 + 8 = 12
  editor.key_down(kKeyEscape, false);
  ASSERT_FALSE(editor.session);
  EXPECT_EQ(editor.remembered_colour, 2u);
  EXPECT_EQ(editor.remembered_width, 12.0f);
  ASSERT_TRUE(editor.freeze_screen(settings_with({"#010101", "#020202"}, 30)));
  EXPECT_EQ(s().colour_index, 1u);
  EXPECT_EQ(s().width, 12.0f);
}

TEST_F(EditorTest, FailedFreezeShowsTheBalloonAndOpensNothing) {
  struct Case {
    const char* name;
    bool grab_fails;
    bool surface_fails;
  };
  for (const Case c : {Case{"grab", true, false}, Case{"back buffer", false, true}}) {
    SCOPED_TRACE(c.name);
    FakeHost failing;
    failing.screen = host.screen;
    if (c.grab_fails) failing.grab_error = Error::message("the blit failed");
    if (c.surface_fails) failing.surface_error = Error::message("the blit failed");
    Editor e(failing);
    EXPECT_FALSE(e.freeze_screen(default_settings()));
    EXPECT_FALSE(e.session);
    ASSERT_EQ(failing.errors.size(), 1u);
    EXPECT_EQ(failing.errors[0].first, "The screen didn't freeze");
    EXPECT_EQ(failing.errors[0].second, "the blit failed");
    EXPECT_TRUE(failing.invalidated.empty());
  }
}

TEST_F(EditorTest, ACaptureDuringAnIdleSessionStartsOverOnTheSamePicture) {
  open({50, 60});
  drag({{10, 10}, {100, 100}});
  s().history.snapshot();
  s().history.shapes.push_back(Shape{Line{20, 20, 40, 40}, {}, 2});
  s().tool = Tool::Arrow;
  s().toast = Toast{PanelItem::of(PanelItem::Kind::Mask), "kept"};
  host.cursor_screen = IntPoint{250, 50};  // now over window B
  EXPECT_FALSE(editor.freeze_screen(default_settings()));
  EXPECT_EQ(host.grabs, 1);  // no new grab
  ASSERT_TRUE(editor.session);
  EXPECT_FALSE(s().selection.valid);
  EXPECT_TRUE(s().history.shapes.empty());
  EXPECT_TRUE(s().history.undo_stack().empty());
  EXPECT_EQ(s().tool, Tool::None);
  EXPECT_EQ(s().hover_window, kWindowB);
  ASSERT_TRUE(s().toast);
  EXPECT_EQ(s().toast->text, "kept");
}

TEST_F(EditorTest, ACaptureDuringABusySessionDoesNothing) {
  for (const char* busy : {"query", "hold", "mask"}) {
    SCOPED_TRACE(busy);
    Editor e(host);
    host.cursor_screen = IntPoint{5, 5};
    ASSERT_TRUE(e.freeze_screen(default_settings()));
    e.mouse_down(10, 10);
    e.mouse_move(100, 100);
    e.left_up();
    if (busy == std::string("query")) e.session->pending_query = PendingQuery{{}, 1, 0};
    if (busy == std::string("hold")) e.session->hold = {0, HoldKind::Key, 'Q'};
    if (busy == std::string("mask")) e.session->busy = PanelItem::of(PanelItem::Kind::Mask);
    const int grabs = host.grabs;
    EXPECT_FALSE(e.freeze_screen(default_settings()));
    EXPECT_EQ(host.grabs, grabs);
    EXPECT_EQ(e.session->selection.rect, (IntRect{10, 10, 100, 100}));
  }
}

// --- Selecting with the mouse -------------------------------------------------------------

TEST_F(EditorTest, PressDragAndReleaseThroughTheSession) {
  struct Case {
    const char* name;
    std::vector<IntPoint> points;
    std::optional<IntRect> selection;
  };
  const Case cases[] = {
      {"click on a window selects it", {{50, 60}}, kWindowA},
      {"click on no window selects nothing", {{150, 200}}, std::nullopt},
      {"4 x 4 drag over a window is a click", {{50, 60}, {52, 62}, {54, 64}}, kWindowA},
      {"4 x 4 drag over no window stays", {{150, 200}, {154, 204}}, IntRect{150, 200, 154, 204}},
      {"5 x 1 drag stays", {{50, 60}, {55, 61}}, IntRect{50, 60, 55, 61}},
      {"drag up and left", {{180, 250}, {100, 120}}, IntRect{100, 120, 180, 250}},
      {"a move along one axis draws nothing", {{150, 200}, {190, 200}}, std::nullopt},
      {"clamped to the screen", {{390, 290}, {500, 350}}, IntRect{390, 290, 400, 300}},
      {"click on the right monitor's window", {{300, 100}}, kWindowB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e(host);
    host.cursor_screen = c.points.front();
    ASSERT_TRUE(e.freeze_screen(default_settings()));
    e.mouse_down(c.points.front().x, c.points.front().y);
    EXPECT_TRUE(host.captured);
    for (std::size_t i = 1; i < c.points.size(); ++i) e.mouse_move(c.points[i].x, c.points[i].y);
    e.left_up();
    EXPECT_FALSE(host.captured);
    const auto& sel = e.session->selection;
    EXPECT_EQ(sel.valid ? std::optional(sel.rect) : std::nullopt, c.selection);
    EXPECT_TRUE(e.session->selection_drag.is_none());
    EXPECT_FALSE(e.session->snap_candidate);
    EXPECT_FALSE(e.session->hover_window);
  }
}

TEST_F(EditorTest, MoveAndResizeTheSelection) {
  open();
  drag({{100, 100}, {150, 160}});
  ASSERT_EQ(selected(), (IntRect{100, 100, 150, 160}));
  drag({{120, 130}, {380, 130}});  // inside: moved, stopped at the screen's right edge
  EXPECT_EQ(selected(), (IntRect{350, 100, 400, 160}));
  drag({{350, 130}, {300, 130}});  // the left edge (on the 150 % monitor, t = 9)
  EXPECT_EQ(selected(), (IntRect{300, 100, 400, 160}));
  drag({{300, 130}, {450, 130}});  // across the right edge: turned over, clamped
  EXPECT_FALSE(selected());        // left equal to right: removed, and no window chosen for it
}

TEST_F(EditorTest, ToleranceFollowsTheMonitorScale) {
  open();
  drag({{240, 100}, {340, 200}});  // on the 150 % monitor: t = round(9) = 9
  ASSERT_EQ(selected(), (IntRect{240, 100, 340, 200}));
  drag({{348, 150}, {360, 150}});  // 8 px right of the right edge: still the edge
  EXPECT_EQ(selected(), (IntRect{240, 100, 352, 200}));
  drag({{361, 150}});  // 9 px beyond it: a press outside starts anew; a click on no window
  EXPECT_FALSE(selected());

  drag({{40, 100}, {140, 200}});  // on the 100 % monitor: t = 6
  drag({{146, 150}});             // exactly t right of the right edge: outside
  EXPECT_FALSE(selected());
}

TEST_F(EditorTest, APressOutsideAnAnnotatedSelectionDoesNothing) {
  open();
  drag({{100, 100}, {150, 160}});
  s().history.shapes.push_back(Shape{Line{110, 110, 140, 140}, {}, 2});
  s().selected_shape = 0;
  editor.mouse_down(300, 250);
  EXPECT_FALSE(host.captured);
  EXPECT_TRUE(s().selection_drag.is_none());
  EXPECT_EQ(selected(), (IntRect{100, 100, 150, 160}));
  EXPECT_FALSE(s().selected_shape);  // the press still deselects
}

TEST_F(EditorTest, ADoubleClickIsAPress) {
  open();
  editor.mouse_down(50, 60);
  editor.left_up();
  editor.double_click(300, 100);  // the second click of a quick pair, on window B
  editor.left_up();
  EXPECT_EQ(selected(), kWindowB);
}

TEST_F(EditorTest, LossOfCaptureEndsTheDrag) {
  open();
  editor.mouse_down(100, 100);
  editor.mouse_move(160, 150);
  editor.capture_changed();
  EXPECT_TRUE(s().selection_drag.is_none());
  EXPECT_EQ(selected(), (IntRect{100, 100, 160, 150}));
}

TEST_F(EditorTest, HoverFollowsThePointerUntilASelectionExists) {
  open({150, 200});
  EXPECT_FALSE(s().hover_window);
  editor.mouse_move(50, 60);
  EXPECT_EQ(s().hover_window, kWindowA);
  editor.mouse_move(300, 100);
  EXPECT_EQ(s().hover_window, kWindowB);
  editor.mouse_move(150, 200);
  EXPECT_FALSE(s().hover_window);
  drag({{150, 200}, {190, 250}});
  editor.mouse_move(50, 60);
  EXPECT_FALSE(s().hover_window);
}

TEST_F(EditorTest, CtrlRecomputesTheHoverWindowFromTheCursor) {
  open({150, 200});
  host.cursor_screen = IntPoint{50, 60};  // the cursor moved without a mouse message
  editor.key_down('X', false);
  EXPECT_FALSE(s().hover_window);
  editor.key_down(kKeyControl, true);  // an auto-repeat does not
  EXPECT_FALSE(s().hover_window);
  editor.key_down(kKeyControl, false);
  EXPECT_EQ(s().hover_window, kWindowA);
  host.cursor_screen = IntPoint{300, 100};
  editor.key_up(kKeyControl);
  EXPECT_EQ(s().hover_window, kWindowB);
}

// --- Keys, right click and deactivation ---------------------------------------------------

TEST_F(EditorTest, EscapeClosesWithOrWithoutASelection) {
  for (const bool with_selection : {false, true}) {
    SCOPED_TRACE(with_selection ? "with a selection" : "without");
    FakeHost h;
    h.screen = host.screen;
    Editor e(h);
    ASSERT_TRUE(e.freeze_screen(default_settings()));
    e.session->colour_index = 0;
    if (with_selection) {
      e.mouse_down(100, 100);
      e.mouse_move(150, 150);
      e.left_up();
    }
    h.killed.clear();
    const int releases = h.releases;
    e.key_down(kKeyEscape, false);
    EXPECT_FALSE(e.session);
    EXPECT_EQ(h.hides, 1);
    EXPECT_EQ(h.releases, releases + 1);
    EXPECT_EQ(h.killed, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  }
}

TEST_F(EditorTest, EscapeFirstEndsAHoldOrClosesThePalette) {
  open();
  s().hold = {0, HoldKind::Key, 'Q'};
  host.set_timer(kHoldTimer, 350);
  editor.key_down(kKeyEscape, false);
  ASSERT_TRUE(editor.session);
  EXPECT_EQ(s().hold.kind, HoldKind::None);
  EXPECT_FALSE(host.timers.contains(kHoldTimer));
  s().palette_shown = true;
  editor.key_down(kKeyEscape, false);
  ASSERT_TRUE(editor.session);
  EXPECT_FALSE(s().palette_shown);
  editor.key_down(kKeyEscape, false);
  EXPECT_FALSE(editor.session);
}

TEST_F(EditorTest, EscapeClosesEvenWhileBusy) {
  open();
  s().busy = PanelItem::of(PanelItem::Kind::CopyText);
  editor.key_down(kKeyEscape, false);
  EXPECT_FALSE(editor.session);
}

TEST_F(EditorTest, RightClick) {
  struct Case {
    const char* name;
    bool selection;
    bool palette;
    bool pending;
    bool open_after;
    bool selection_after;
  };
  const Case cases[] = {
      {"with a selection: start over", true, false, false, true, false},
      {"without one: close", false, false, false, false, false},
      {"palette open: it closes", true, true, false, true, true},
      {"a query pending: nothing", true, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e(host);
    ASSERT_TRUE(e.freeze_screen(default_settings()));
    if (c.selection) {
      e.mouse_down(100, 100);
      e.mouse_move(150, 150);
      e.left_up();
    }
    e.session->palette_shown = c.palette;
    if (c.pending) e.session->pending_query = PendingQuery{{}, 3, 0};
    e.right_up();
    ASSERT_EQ(bool(e.session), c.open_after);
    if (e.session) {
      EXPECT_EQ(e.session->selection.valid, c.selection_after);
      EXPECT_FALSE(e.session->palette_shown);
    }
  }
}

TEST_F(EditorTest, CtrlASelectsTheMonitorUnderTheCursor) {
  open();
  editor.mouse_down(10, 10);
  editor.mouse_move(20, 20);  // a drag in progress ends
  host.keys = {kKeyControl};
  host.cursor_screen = IntPoint{250, 10};
  editor.key_down('A', false);
  EXPECT_EQ(selected(), kRight.rect());
  EXPECT_TRUE(s().selection_drag.is_none());
  host.cursor_screen = IntPoint{-30, 500};  // on no monitor: the first one
  editor.key_down('A', false);
  EXPECT_EQ(selected(), kLeft.rect());
  host.keys.clear();
  s().selection = {};
  editor.key_down('A', false);  // without Ctrl: not a selection
  EXPECT_FALSE(selected());
}

TEST_F(EditorTest, CtrlAWithANegativeOrigin) {
  host.screen.origin_x = -200;
  host.cursor_screen = IntPoint{-150, 10};  // image x 50: the left monitor
  ASSERT_TRUE(editor.freeze_screen(default_settings()));
  host.keys = {kKeyControl};
  editor.key_down('A', false);
  EXPECT_EQ(selected(), kLeft.rect());
}

TEST_F(EditorTest, CtrlAIsIgnoredWhileBusy) {
  open();
  s().busy = PanelItem::of(PanelItem::Kind::Mask);
  host.keys = {kKeyControl};
  editor.key_down('A', false);
  EXPECT_FALSE(selected());
}

TEST_F(EditorTest, DeactivationClosesAtOnceEvenDuringADrag) {
  open();
  editor.mouse_down(100, 100);
  editor.mouse_move(150, 150);
  s().palette_shown = true;
  editor.deactivated();
  EXPECT_FALSE(editor.session);
  EXPECT_FALSE(host.captured);
  EXPECT_EQ(host.hides, 1);
  editor.deactivated();  // nothing more without a session
  editor.right_up();
  EXPECT_EQ(host.hides, 1);
}

// --- Timers --------------------------------------------------------------------------------

TEST_F(EditorTest, TheWheelShowsTheWidthPreviewUntilItsTimer) {
  open({160, 220});
  editor.wheel(-120 * 10);
  EXPECT_EQ(s().width, 1.0f);  // 4 - 10, clamped
  editor.wheel(60);            // half a notch of a fine wheel
  EXPECT_EQ(s().width, 1.5f);
  EXPECT_TRUE(s().width_preview.shown);
  EXPECT_EQ(s().width_preview.x, 160);
  EXPECT_EQ(host.timers.at(kWidthPreviewTimer), 700u);
  host.advance(editor, 699);
  EXPECT_TRUE(s().width_preview.shown);
  host.invalidated.clear();
  host.advance(editor, 1);
  EXPECT_FALSE(s().width_preview.shown);
  // The ring's square is repainted: diameter 1.5, so from centre - 5 to centre + 6.
  EXPECT_EQ(host.last_invalidated(), (IntRect{155, 215, 166, 226}));
}

TEST_F(EditorTest, TheHoldTimerTakesARequestNumberEvenWithoutASession) {
  editor.timer(kHoldTimer);
  EXPECT_EQ(editor.request_counter, 1u);
  open();
  s().hold = {0, HoldKind::Mouse, 0};
  editor.timer(kHoldTimer);
  EXPECT_EQ(editor.request_counter, 2u);
  EXPECT_EQ(s().hold.kind, HoldKind::None);
}

TEST_F(EditorTest, TimersOnlyKillThemselvesWithoutASession) {
  for (uint32_t id = 1; id <= kTimerCount; ++id) host.set_timer(id, 10);
  host.advance(editor, 10);
  EXPECT_TRUE(host.timers.empty());
  EXPECT_TRUE(host.invalidated.empty());
}

TEST_F(EditorTest, TheToastTimerRemovesTheToast) {
  open();
  s().toast = Toast{PanelItem::of(PanelItem::Kind::Mask), "Done"};
  host.set_timer(kToastTimer, 3000);
  host.advance(editor, 3000);
  EXPECT_FALSE(s().toast);
}

TEST_F(EditorTest, AToastStaysSeventyMillisecondsACharacterBetweenThreeAndEightSeconds) {
  struct Case {
    std::string text;
    uint64_t milliseconds;
  };
  const std::vector<Case> cases = {
      {std::string(10, 'x'), 3000},
      {std::string(42, 'x'), 3000},
      {std::string(100, 'x'), 7000},
      {std::string(200, 'x'), 8000},
      // Counted in characters, not bytes: 50 Cyrillic letters are 100 bytes.
      {[] {
         std::string t;
         for (int i = 0; i < 50; ++i) t += "\xD0\xB6";
         return t;
       }(),
       3500},
  };
  open();
  for (const Case& c : cases) {
    editor.toast(PanelItem::of(PanelItem::Kind::CopyText), c.text);
    EXPECT_EQ(host.timers.at(kToastTimer), host.now + c.milliseconds) << c.text.size();
    ASSERT_TRUE(s().toast);
    EXPECT_EQ(s().toast->text, c.text);
  }
  editor.toast(PanelItem::of(PanelItem::Kind::Mask), "later");  // replaces the earlier one
  EXPECT_EQ(s().toast->anchor, PanelItem::of(PanelItem::Kind::Mask));
}

// --- Commands ------------------------------------------------------------------------------

TEST_F(EditorTest, CommandKeysReachTheirCommandsOnlyWhileIdle) {
  struct Case {
    std::set<uint32_t> held;
    uint32_t key;
    std::vector<std::string> calls;  // the commands' stand-ins, or the host's first way out
  };
  const std::vector<Case> cases = {
      {{}, kKeyReturn, {"copy_image_to_clipboard"}},
      {{kKeyShift, kKeyControl}, kKeyReturn, {"copy_image_to_clipboard"}},  // any modifiers
      {{kKeyControl}, 'C', {"copy_image_to_clipboard"}},
      {{kKeyControl}, 'S', {"create_folders"}},
      {{kKeyControl, kKeyShift}, 'S', {"save_file_dialog"}},
      {{kKeyControl}, 'M', {"start_masking"}},
      {{kKeyControl}, 'Q', {}},  // any other key with Ctrl does nothing
      {{}, 'C', {}},
      {{}, 'S', {}},
  };
  // A failing clipboard and folder keep the editor open after a copy or a save.
  host.clipboard_error = Error::message("held");
  host.folder_error = Error::message("denied");
  open();
  s().selection.valid = true;
  s().selection.rect = {10, 20, 30, 40};
  const auto calls = [&] {
    std::vector<std::string> made;
    if (!host.calls.empty())
      made.push_back(host.calls.front().substr(0, host.calls.front().find('(')));
    host.calls.clear();
    return made;
  };
  for (const Case& c : cases) {
    calls();
    host.keys = c.held;
    editor.key_down(c.key, false);
    EXPECT_EQ(calls(), c.calls) << c.key;
    s().busy = PanelItem::of(PanelItem::Kind::Mask);
    editor.key_down(c.key, false);
    EXPECT_TRUE(calls().empty()) << "busy, key " << c.key;
    s().busy = PanelItem::none();
  }
}

TEST_F(EditorTest, RenderGivesTheSelectionWithItsShapesOrNothing) {
  open();
  EXPECT_FALSE(editor.render());  // no selection
  s().selection.valid = true;
  s().selection.rect = {10, 20, 10, 40};
  EXPECT_FALSE(editor.render());  // no width
  s().selection.rect = {10, 20, 14, 23};
  auto picture = editor.render();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 4u);
  EXPECT_EQ(picture->height, 3u);
  uint8_t expected[4];
  test::fake_pixel(expected, 13, 22);
  EXPECT_EQ(std::memcmp(picture->pixels.data() + (2 * 4 + 3) * 4, expected, 4), 0);

  // A committed filled rectangle covers the picture; the one being drawn does not count.
  const Shape cover{FilledRectangle{0, 0, 100, 100}, ShapeColour{10, 20, 30, 255}, 1};
  s().stroke = DrawStroke{cover, {0, 0}, Tool::FilledRectangle};
  EXPECT_EQ(editor.render()->pixels, picture->pixels);
  s().history.shapes.push_back(cover);
  EXPECT_NE(editor.render()->pixels, picture->pixels);
}

// --- Cursor --------------------------------------------------------------------------------

TEST_F(EditorTest, CursorShapes) {
  editor.update_cursor();
  EXPECT_EQ(host.cursor, EditorCursor::Arrow);  // no session
  open();
  drag({{100, 100}, {150, 160}});
  struct Case {
    IntPoint at;
    EditorCursor cursor;
  };
  const Case cases[] = {
      {{120, 130}, EditorCursor::SizeAll},  {{100, 130}, EditorCursor::SizeWe},
      {{120, 160}, EditorCursor::SizeNs},   {{100, 100}, EditorCursor::SizeNwse},
      {{150, 100}, EditorCursor::SizeNesw}, {{300, 250}, EditorCursor::Cross},
  };
  for (const Case& c : cases) {
    host.cursor_screen = c.at;
    editor.update_cursor();
    EXPECT_EQ(host.cursor, c.cursor) << c.at.x << "," << c.at.y;
  }
  s().history.shapes.push_back(Shape{Line{110, 110, 140, 140}, {}, 2});
  host.cursor_screen = IntPoint{300, 250};
  editor.update_cursor();
  EXPECT_EQ(host.cursor, EditorCursor::Arrow);  // a press there would do nothing
  s().busy = PanelItem::of(PanelItem::Kind::Mask);
  editor.update_cursor();
  EXPECT_EQ(host.cursor, EditorCursor::AppStarting);
}

// --- Invalidation --------------------------------------------------------------------------

TEST_F(EditorTest, InvalidationUnitesTheOldChromeWithTheNew) {
  open({150, 200});
  host.invalidated.clear();
  editor.mouse_move(50, 60);  // a hover window appears
  EXPECT_EQ(host.invalidated, (std::vector<IntRect>{kWindowA}));
  editor.mouse_move(300, 100);  // it moves to the other window: both are repainted
  EXPECT_EQ(host.last_invalidated(), (IntRect{20, 30, 330, 140}));
  editor.mouse_move(150, 200);  // it goes: the old one is repainted
  EXPECT_EQ(host.last_invalidated(), kWindowB);
  host.invalidated.clear();
  editor.mouse_move(160, 210);  // nothing changed: nothing repainted
  EXPECT_TRUE(host.invalidated.empty());

  // A selection drag: the frames, grown by ceil(4 x 1) + 2 = 6 at 100 %.
  editor.mouse_down(100, 100);
  editor.mouse_move(180, 150);
  EXPECT_EQ(host.last_invalidated(), (IntRect{94, 94, 186, 156}));
  editor.mouse_move(150, 250);
  EXPECT_EQ(host.last_invalidated(), (IntRect{94, 94, 186, 256}));
  editor.left_up();
  // The panels appear with the finished selection, each grown by ceil(5) + 1 for its shadow:
  // the tools panel (0, 258)-(378, 298) below it, the queries panel (158, 0)-(198, 300) right
  // of it, both moved onto the 200 px monitor.
  EXPECT_EQ(s().last_chrome, (IntRect{-6, -6, 384, 306}));
}

TEST_F(EditorTest, TheFrameGrowsWithTheScaleOfItsMonitor) {
  open({395, 295});
  host.invalidated.clear();
  editor.mouse_down(240, 150);  // over no window
  editor.mouse_move(340, 250);  // on the 150 % monitor: ceil(6) + 2 = 8
  EXPECT_EQ(host.last_invalidated(), (IntRect{232, 142, 348, 258}));
}

TEST_F(EditorTest, TheSizeBadgeIsPartOfTheChrome) {
  host.texts.measure_fails = false;
  open({395, 295});
  drag({{40, 150}, {140, 200}});
  // "100 × 50" is 9 bytes: 54 x 14, plus round(8) and round(3) on each side; above the
  // selection at its left edge, round(6) above it.
  const ChromeLayout layout = layout_chrome(s(), std::nullopt);
  ASSERT_TRUE(layout.size_badge);
  EXPECT_EQ(layout.size_badge->box, (IntRect{40, 124, 110, 144}));
  EXPECT_EQ(layout.size_badge->text.text, "100 \xC3\x97 50");
  EXPECT_EQ(layout.size_badge->text.size, 12);
  // With the panels: the tools panel (0, 208)-(378, 248) and the queries panel
  // (148, 0)-(188, 300), grown by 6.
  EXPECT_EQ(s().last_chrome, (IntRect{-6, -6, 384, 306}));
}

// --- The size badge's place ---------------------------------------------------------------

TEST(SizeBadgePlaceTest, AboveBelowOrInside) {
  const IntRect monitor{0, 0, 400, 300};
  struct Case {
    const char* name;
    IntRect anchor;
    std::vector<IntRect> obstacles;
    IntRect box;
  };
  const Case cases[] = {
      {"above at the left edge", {100, 100, 200, 150}, {}, {100, 74, 170, 94}},
      {"at the top of the screen: below", {100, 10, 200, 150}, {}, {100, 156, 170, 176}},
      {"below overlaps a panel: its right end",
       {100, 10, 200, 150},
       {{60, 180, 110, 220}},
       {130, 156, 200, 176}},
      {"both overlap: inside at its top-left",
       {100, 10, 200, 150},
       {{90, 180, 210, 220}},
       {100, 16, 170, 36}},
      {"no room above or below: inside", {100, 10, 200, 290}, {}, {100, 16, 170, 36}},
      {"kept within the monitor", {380, 100, 420, 150}, {}, {330, 74, 400, 94}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(place_size_badge(c.anchor, 70, 20, monitor, 1.0f, c.obstacles), c.box);
  }
}

// --- Painting ------------------------------------------------------------------------------

struct Bgra {
  uint8_t b, g, r, a;
  friend bool operator==(const Bgra&, const Bgra&) = default;
};

class EditorPaintTest : public EditorTest {
 protected:
  Bgra back(int32_t x, int32_t y) {
    const uint8_t* p = host.surface->pixmap().pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  static Bgra frozen(int32_t x, int32_t y) {
    uint8_t p[4];
    test::fake_pixel(p, x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  static Bgra dimmed(int32_t x, int32_t y) {
    const Bgra f = frozen(x, y);
    return {uint8_t(f.b * 120 >> 8), uint8_t(f.g * 120 >> 8), uint8_t(f.r * 120 >> 8), 255};
  }
  static bool whitish(Bgra p) { return p.b >= 235 && p.g >= 235 && p.r >= 235; }
  void paint_all() { ASSERT_EQ(editor.paint({0, 0, 400, 300}), (IntRect{0, 0, 400, 300})); }
};

TEST_F(EditorPaintTest, WithNothingChosenEverythingIsDimmed) {
  open({150, 200});
  paint_all();
  for (int32_t y = 0; y < 300; y += 7) {
    for (int32_t x = 0; x < 400; x += 3) ASSERT_EQ(back(x, y), dimmed(x, y)) << x << "," << y;
  }
}

TEST_F(EditorPaintTest, TheHoverWindowShowsUndimmedInsideItsFrame) {
  open({50, 60});
  paint_all();
  const int32_t mid = 60;
  EXPECT_EQ(back(kWindowA.left - 1, mid), dimmed(kWindowA.left - 1, mid));
  const Bgra accent{235, 111, 47, 255};
  for (int32_t x : {kWindowA.left, kWindowA.left + 1, kWindowA.right - 2, kWindowA.right - 1}) {
    EXPECT_EQ(back(x, mid), accent) << x;
  }
  EXPECT_EQ(back(kWindowA.left + 2, mid), frozen(kWindowA.left + 2, mid));
  EXPECT_EQ(back(70, kWindowA.top + 1), accent);
  EXPECT_EQ(back(70, kWindowA.top + 2), frozen(70, kWindowA.top + 2));
  EXPECT_EQ(back(70, 50), frozen(70, 50));
  EXPECT_EQ(back(kWindowA.right, mid), dimmed(kWindowA.right, mid));
}

TEST_F(EditorPaintTest, TheSelectionShowsUndimmedWithItsFrameAndBadge) {
  host.texts.measure_fails = false;
  open({395, 295});
  drag({{40, 150}, {140, 200}});
  host.texts.drawn.clear();
  paint_all();
  // Inside, away from the handles: the frozen picture as it is.
  for (int32_t y : {160, 170, 190}) {
    for (int32_t x : {48, 70, 100, 131}) EXPECT_EQ(back(x, y), frozen(x, y)) << x << "," << y;
  }
  // The frame is the ring of pixels just outside the selection at 100 %.
  EXPECT_TRUE(whitish(back(39, 165)));
  EXPECT_TRUE(whitish(back(140, 165)));
  EXPECT_TRUE(whitish(back(70, 149)));
  EXPECT_TRUE(whitish(back(70, 200)));
  EXPECT_EQ(back(38, 165), dimmed(38, 165));
  EXPECT_EQ(back(141, 165), dimmed(141, 165));
  // The handles: round, radius 4 at the corners, inside the selection too.
  EXPECT_TRUE(whitish(back(41, 151)));
  // The badge: a dark pill above the selection with its text, drawn last.
  const Bgra pill = back(75, 134);
  EXPECT_LT(pill.r, 45);
  EXPECT_NE(pill, dimmed(75, 134));
  // The badge's text first, then the letters of the queries panel's two Google buttons.
  ASSERT_EQ(host.texts.drawn.size(), 3u);
  EXPECT_EQ(host.texts.drawn[1].text, "G");
  EXPECT_EQ(host.texts.drawn[2].text, "A\xD0\xAF");
  EXPECT_EQ(host.texts.drawn[0].text, "100 \xC3\x97 50");
  EXPECT_EQ(host.texts.drawn[0].rect, (IntRect{40, 124, 110, 144}));
  EXPECT_EQ(host.texts.drawn[0].colour, kChromeTextColour);
  EXPECT_FALSE(host.texts.drawn[0].semibold);
  EXPECT_EQ(back(75, 110), dimmed(75, 110));
}

TEST_F(EditorPaintTest, OnA150PercentMonitorTheFrameIsTwoPixelsWide) {
  host.texts.measure_fails = false;
  open({5, 295});
  drag({{240, 100}, {340, 200}});
  host.texts.drawn.clear();
  paint_all();
  EXPECT_TRUE(whitish(back(238, 120)));
  EXPECT_TRUE(whitish(back(239, 120)));
  EXPECT_EQ(back(237, 120), dimmed(237, 120));
  // The badge stands inside the selection at its top-left, the panels leaving no room for it
  // above or below; so the picture is read lower.
  EXPECT_EQ(back(240, 180), frozen(240, 180));
  EXPECT_TRUE(whitish(back(341, 130)));
  EXPECT_EQ(back(342, 130), dimmed(342, 130));
  // The badge's font is round(12 x 1.5).
  ASSERT_EQ(host.texts.drawn.size(), 3u);
  EXPECT_EQ(host.texts.drawn[0].size, 18);
  EXPECT_EQ(host.texts.drawn[0].rect.top, 109);
}

TEST_F(EditorPaintTest, ThePaintedAreaIsClippedToTheImageAndNothingElseIsTouched) {
  open({150, 200});
  for (int32_t y = 0; y < 300; ++y) {  // a sentinel in the whole back buffer
    for (int32_t x = 0; x < 400; ++x)
      std::memset(host.surface->pixmap().data() + (y * 400 + x) * 4, 7, 4);
  }
  EXPECT_EQ(editor.paint({-10, -20, 30, 40}), (IntRect{0, 0, 30, 40}));
  EXPECT_EQ(back(0, 0), dimmed(0, 0));
  EXPECT_EQ(back(29, 39), dimmed(29, 39));
  EXPECT_EQ(back(30, 39), (Bgra{7, 7, 7, 7}));
  EXPECT_EQ(back(29, 40), (Bgra{7, 7, 7, 7}));
  EXPECT_EQ(editor.paint({390, 290, 500, 400}), (IntRect{390, 290, 400, 300}));
  EXPECT_FALSE(editor.paint({400, 0, 450, 300}));  // beyond the right edge: nothing to copy
  EXPECT_FALSE(editor.paint({-50, -50, 0, 0}));
}

TEST_F(EditorPaintTest, APartialPaintLooksLikeTheSameAreaOfAWholeOne) {
  open({50, 60});
  drag({{60, 70}, {300, 250}});  // across both monitors; the frame's scale is the left one's
  paint_all();
  std::vector<uint8_t> whole(host.surface->pixmap().data(),
                             host.surface->pixmap().data() + 400 * 300 * 4);
  std::memset(host.surface->pixmap().data(), 0, 400 * 300 * 4);
  const IntRect part{50, 60, 130, 110};
  editor.paint(part);
  for (int32_t y = part.top; y < part.bottom; ++y) {
    for (int32_t x = part.left; x < part.right; ++x) {
      ASSERT_EQ(0, std::memcmp(host.surface->pixmap().pixel(x, y), &whole[(y * 400 + x) * 4], 4))
          << x << "," << y;
    }
  }
}

TEST_F(EditorPaintTest, AClickToWindowDragShowsTheCandidateWindow) {
  open({150, 200});
  editor.mouse_down(50, 60);
  editor.mouse_move(52, 62);  // 2 x 2: still a click on window A
  paint_all();
  EXPECT_EQ(back(70, 50), frozen(70, 50));
  EXPECT_EQ(back(kWindowA.left, 60), (Bgra{235, 111, 47, 255}));
  editor.mouse_move(80, 100);  // a real region now
  paint_all();
  EXPECT_EQ(back(kWindowA.left + 5, 40), dimmed(kWindowA.left + 5, 40));
  EXPECT_EQ(back(65, 80), frozen(65, 80));
}

}  // namespace
}  // namespace tessivo

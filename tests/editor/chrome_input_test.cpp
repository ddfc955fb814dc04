// The panels in the running editor, through the fake host and its clock: the button under the
// pointer and its tooltip, presses and keys on the buttons (read from the commands' stand-ins),
// the palette, the bubble's sources, and the areas repainted as the chrome changes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../text/language_scope.h"
#include "editor/bubble.h"
#include "editor/chrome.h"
#include "editor/editor.h"
#include "editor/paint.h"
#include "fake_host.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

// With the selection (600, 300)-(1000, 600) the tools panel is (622, 608)-(1000, 648) and the
// queries panel (1008, 300)-(1048, 600); the screen leaves room below and right of them.
constexpr int32_t kWidth = 1400;
constexpr IntRect kSelection{600, 300, 1000, 600};
constexpr IntPoint kPencil{642, 628};
constexpr IntPoint kBrush{674, 628};
constexpr IntPoint kLine{706, 628};
constexpr IntPoint kRectangle{770, 628};
constexpr IntPoint kPalette{907, 628};
constexpr IntPoint kUndo{939, 628};
constexpr IntPoint kClose{980, 628};
constexpr IntPoint kSeparator{886, 628};
constexpr IntPoint kAskGoogle{1028, 320};  // chat
constexpr IntPoint kTranslate{1028, 352};  // answer
constexpr IntPoint kImages{1028, 393};
constexpr IntPoint kRecord{1028, 434};
constexpr IntPoint kMask{1028, 475};
constexpr IntPoint kCopy{1028, 516};
constexpr IntPoint kCopyText{1028, 548};
constexpr IntPoint kSave{1028, 580};
constexpr IntPoint kFourthSwatch{894, 671};  // the palette (797, 652)-(1017, 690) once open

// A hold as "hold(button, mouse)" or "hold(button, key K)".
std::string hold_text(const HoldState& hold) {
  return "hold(" + std::to_string(hold.button) + ", " +
         (hold.kind == HoldKind::Mouse ? std::string("mouse") : "key " + std::to_string(hold.key)) +
         ")";
}

class ChromeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.screen = test::fake_screen(kWidth, 700, {{0, 0, kWidth, 700, 1.0f}}, {});
    host.cursor_screen = IntPoint{5, 5};
    ASSERT_TRUE(editor.freeze_screen(std::make_shared<const Settings>(settings)));
    editor.mouse_down(kSelection.left, kSelection.top);
    editor.mouse_move(kSelection.right, kSelection.bottom);
    editor.left_up();
    ASSERT_EQ(s().selection.rect, kSelection);
  }

  EditorSession& s() { return *editor.session; }
  void move(IntPoint p) {
    host.cursor_screen = p;
    editor.mouse_move(p.x, p.y);
  }
  void click(IntPoint p) {
    move(p);
    editor.mouse_down(p.x, p.y);
    editor.left_up();
  }
  std::optional<std::string> bubble_text() {
    const ChromeLayout layout = layout_chrome(s(), host.download_fraction);
    if (!layout.bubble) return std::nullopt;
    return layout.bubble->text.text;
  }

  Settings settings = Settings::default_for(0);
  test::FakeHost host;
  Editor editor{host};
};

TEST_F(ChromeTest, TheButtonUnderThePointer) {
  struct Case {
    IntPoint at;
    PanelItem item;
  };
  const Case cases[] = {
      {kPencil, PanelItem::of_tool(Tool::Pencil)},
      {{626, 612}, PanelItem::of_tool(Tool::Pencil)},  // the square's first pixel
      {{657, 643}, PanelItem::of_tool(Tool::Pencil)},  // and its last
      {{658, 643}, PanelItem::of_tool(Tool::Brush)},
      {{625, 628}, PanelItem::none()},  // the panel's padding
      {kSeparator, PanelItem::none()},
      {kPalette, PanelItem::of(Kind::Palette)},
      {kClose, PanelItem::of(Kind::Close)},
      {kAskGoogle, PanelItem::of_query(0)},
      {kImages, PanelItem::of_query(2)},
      {kSave, PanelItem::of(Kind::Save)},
      {{800, 450}, PanelItem::none()},  // inside the selection
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editor.item_at(c.at.x, c.at.y), c.item) << c.at.x << "," << c.at.y;
  }
  // No panels while the selection is dragged.
  editor.mouse_down(800, 450);
  editor.mouse_move(810, 450);
  EXPECT_TRUE(editor.item_at(kPencil.x + 10, kPencil.y).is_none());
}

TEST_F(ChromeTest, HoverTimeline) {
  move(kPencil);
  EXPECT_EQ(s().hover_item, PanelItem::of_tool(Tool::Pencil));
  EXPECT_EQ(host.timers.at(kTooltipTimer), host.now + 450);
  host.advance(editor, 300);
  // A second button within 450 ms waits its own 450 ms.
  move(kBrush);
  EXPECT_EQ(host.timers.at(kTooltipTimer), host.now + 450);
  host.advance(editor, 449);
  EXPECT_FALSE(s().tooltip_shown);
  EXPECT_FALSE(bubble_text());
  host.advance(editor, 1);
  EXPECT_TRUE(s().tooltip_shown);
  EXPECT_EQ(bubble_text(), "Brush \xC2\xB7 B");
  // Moving within the button changes nothing and arms no timer.
  move({kBrush.x + 5, kBrush.y + 3});
  EXPECT_TRUE(s().tooltip_shown);
  EXPECT_FALSE(host.timers.contains(kTooltipTimer));

  // A press hides it until the pointer leaves the button and comes back.
  editor.mouse_down(kBrush.x, kBrush.y);
  editor.left_up();
  EXPECT_FALSE(s().tooltip_shown);
  move({kBrush.x - 3, kBrush.y});
  host.advance(editor, 2000);
  EXPECT_FALSE(bubble_text());
  move({800, 450});
  EXPECT_TRUE(s().hover_item.is_none());
  EXPECT_FALSE(host.timers.contains(kTooltipTimer));
  move(kBrush);
  host.advance(editor, 450);
  EXPECT_EQ(bubble_text(), "Brush \xC2\xB7 B");

  // Leaving for no button hides it at once.
  move({800, 450});
  EXPECT_FALSE(s().tooltip_shown);
  EXPECT_FALSE(bubble_text());
}

TEST_F(ChromeTest, NoTooltipWithThePaletteOpenDuringAHoldOrUnderAStatus) {
  move(kUndo);
  host.advance(editor, 450);
  ASSERT_EQ(bubble_text(), "Undo \xC2\xB7 Ctrl+Z");
  s().palette_shown = true;
  EXPECT_FALSE(bubble_text());
  s().palette_shown = false;
  s().hold = {0, HoldKind::Key, 'G'};
  EXPECT_FALSE(bubble_text());
  s().hold = {};
  s().busy = PanelItem::of(Kind::CopyText);
  EXPECT_EQ(bubble_text(), "Reading the text\xE2\x80\xA6");
  s().busy = PanelItem::none();
  EXPECT_EQ(bubble_text(), "Undo \xC2\xB7 Ctrl+Z");
}

TEST_F(ChromeTest, PressesOnTheButtons) {
  struct Case {
    IntPoint at;
    std::vector<std::string> calls;
    Tool tool;
    bool palette;
    bool captured;
  };
  const Case cases[] = {
      {kRectangle, {}, Tool::Rectangle, false, false},
      {kPalette, {}, Tool::None, true, false},
      {kUndo, {}, Tool::None, false, false},
      {kAskGoogle, {"hold(0, mouse)"}, Tool::None, false, true},  // chat: held
      {kTranslate, {"start_query_thread"}, Tool::None, false, false},
      {kImages, {"start_query_thread"}, Tool::None, false, false},
      {kMask, {"start_masking"}, Tool::None, false, false},
      // The built ways out, by the host's first call: a failing clipboard and folder keep the
      // editor open.
      {kCopy, {"copy_image_to_clipboard"}, Tool::None, false, false},
      {kCopyText, {"start_text_reading"}, Tool::None, false, false},
      {kSave, {"create_folders"}, Tool::None, false, false},
  };
  host.clipboard_error = Error::message("held");
  host.folder_error = Error::message("denied");
  const auto calls = [&] {
    std::vector<std::string> made;
    if (!host.calls.empty())
      made.push_back(host.calls.front().substr(0, host.calls.front().find('(')));
    if (!host.text_readings.empty()) made.push_back("start_text_reading");
    if (s().hold.kind == HoldKind::Mouse) made.push_back(hold_text(s().hold));
    host.calls.clear();
    host.text_readings.clear();
    return made;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    s().tool = Tool::None;
    s().palette_shown = false;
    s().busy = PanelItem::none();
    s().pending_query.reset();  // a query button's press sent one
    calls();
    move(c.at);
    editor.mouse_down(c.at.x, c.at.y);
    EXPECT_EQ(host.captured, c.captured);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(s().tool, c.tool);
    EXPECT_EQ(s().palette_shown, c.palette);
    EXPECT_EQ(s().selection.rect, kSelection);  // a button press never begins a drag
    EXPECT_TRUE(s().selection_drag.is_none());
    editor.left_up();
  }
  // The same tool again leaves no tool.
  click(kRectangle);
  click(kRectangle);
  EXPECT_EQ(s().tool, Tool::None);
  // Close closes.
  click(kClose);
  EXPECT_FALSE(editor.session);
  EXPECT_EQ(host.hides, 1);
}

// Record hands the region and the control panel's place to the recorder, in screen
// coordinates, once the editor is closed. The queries panel stands right of the selection:
// the panel (144 x 40 with the fake host's 40 px time label) is flush with its left edge and
// centred on the Record button (1012, 418)-(1044, 450).
TEST_F(ChromeTest, RecordClosesThenHandsTheRegionAndThePanelToTheRecorder) {
  s().frozen.origin_x = -1400;  // a monitor left of the primary one
  s().frozen.origin_y = 50;
  host.calls.clear();
  click(kRecord);
  EXPECT_FALSE(editor.session);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"hide",
                                      "start_recording(-800,350,-400,650 -392,464,-248,504 "
                                      "-1400,50,0,750 1.000000)"}));
}

TEST_F(ChromeTest, CtrlRRecordsAsTheButtonDoes) {
  host.calls.clear();
  host.keys = {kKeyControl};
  editor.key_down('R', false);
  EXPECT_FALSE(editor.session);
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[1].rfind("start_recording(600,300,1000,600 1008,414,1152,454 ", 0), 0u)
      << host.calls[1];
}

TEST_F(ChromeTest, RecordWithoutARecordButtonOrSelectionDoesNothing) {
  host.calls.clear();
  s().selection_drag = {};
  editor.mouse_down(800, 450);  // the selection is dragged: no panels
  editor.mouse_move(810, 450);
  editor.record();
  editor.left_up();
  s().selection.valid = false;
  editor.record();
  EXPECT_TRUE(editor.session);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ChromeTest, UndoFromTheButtonAndTheKey) {
  s().history.snapshot();
  s().history.shapes.push_back(Shape{Line{610, 310, 700, 400}, {}, 2});
  s().selected_shape = 0;
  move(kUndo);
  host.invalidated.clear();
  editor.mouse_down(kUndo.x, kUndo.y);
  editor.left_up();
  EXPECT_TRUE(s().history.shapes.empty());
  EXPECT_FALSE(s().selected_shape);
  EXPECT_EQ(host.invalidated.front(), kSelection);
  ASSERT_TRUE(s().history.redo());
  host.keys = {kKeyControl};
  editor.key_down('Z', false);
  EXPECT_TRUE(s().history.shapes.empty());
  // Nothing while a shape is being drawn.
  ASSERT_TRUE(s().history.redo());
  s().stroke = DrawStroke{Shape{Line{0, 0, 1, 1}, {}, 2}, {0, 0}, Tool::Line};
  editor.key_down('Z', false);
  EXPECT_EQ(s().history.shapes.size(), 1u);
}

TEST_F(ChromeTest, ThePaletteTakesTheSwatchUnderThePressAndClosesEitherWay) {
  click(kPalette);
  ASSERT_TRUE(s().palette_shown);
  const auto palette = palette_layout(s());
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->palette, (IntRect{797, 652, 1017, 690}));
  click(kFourthSwatch);
  EXPECT_FALSE(s().palette_shown);
  EXPECT_EQ(s().colour_index, 3u);
  EXPECT_EQ(s().palette[3], rgba(0x43, 0xA0, 0x47));
  // A press beside the swatches (here on a tool button) only closes it.
  click(kPalette);
  click(kPencil);
  EXPECT_FALSE(s().palette_shown);
  EXPECT_EQ(s().colour_index, 3u);
  EXPECT_EQ(s().tool, Tool::None);
  EXPECT_TRUE(s().selection_drag.is_none());
  // Esc and a right click close it too.
  click(kPalette);
  editor.key_down(kKeyEscape, false);
  EXPECT_FALSE(s().palette_shown);
  click(kPalette);
  editor.right_up();
  EXPECT_FALSE(s().palette_shown);
  ASSERT_TRUE(editor.session);
}

TEST_F(ChromeTest, NothingOnTheButtonsWhileNotIdle) {
  for (const char* busy : {"query", "hold", "question", "mask"}) {
    SCOPED_TRACE(busy);
    s().pending_query.reset();
    s().hold = {};
    s().spoken_question.reset();
    s().busy = PanelItem::none();
    if (busy == std::string("query")) s().pending_query = PendingQuery{{}, 1, 1};
    // A key hold: the clicks' releases end mouse holds only.
    if (busy == std::string("hold")) s().hold = {0, HoldKind::Key, 'G'};
    if (busy == std::string("question")) s().spoken_question = SpokenQuestion{};
    if (busy == std::string("mask")) s().busy = PanelItem::of(Kind::Mask);
    host.calls.clear();
    for (const IntPoint p : {kRectangle, kCopy, kAskGoogle, kPalette, kClose}) click(p);
    for (const uint32_t key : {uint32_t('R'), uint32_t('T'), uint32_t('G'), kKeyReturn}) {
      editor.key_down(key, false);
    }
    EXPECT_TRUE(host.calls.empty());
    ASSERT_TRUE(editor.session);
    EXPECT_EQ(s().tool, Tool::None);
    EXPECT_FALSE(s().palette_shown);
  }
}

TEST_F(ChromeTest, KeysReachToolsAndButtons) {
  struct Case {
    uint32_t key;
    bool repeat;
    std::set<uint32_t> held;
    std::vector<std::string> calls;
    Tool tool;  // after the key, starting from no tool
  };
  const Case cases[] = {
      {'R', false, {}, {}, Tool::Rectangle},
      {'R', true, {}, {}, Tool::Rectangle},  // an auto-repeat toggles as well
      {'R', false, {kKeyShift}, {}, Tool::Rectangle},
      {'N', false, {}, {}, Tool::Text},
      {97, false, {}, {}, Tool::Arrow},                   // keypad 1 is the code of "a"
      {0x70, false, {}, {}, Tool::Pencil},                // F1 is the code of "p"
      {'G', false, {}, {"hold(0, key 71)"}, Tool::None},  // chat: a hold by key
      {'G', true, {}, {}, Tool::None},                    // once, not on repeats
      {'T', false, {}, {"start_query_thread(Translate, "}, Tool::None},
      {'T', true, {}, {"start_query_thread(Translate, "}, Tool::None},
      {'I', false, {}, {"start_query_thread(Search by image in Google, "}, Tool::None},
      {'X', false, {}, {}, Tool::None},
      {'1', false, {}, {}, Tool::None},
      {'M', false, {kKeyControl}, {"start_masking"}, Tool::None},  // Ctrl rows before letters
      {'T', false, {kKeyControl}, {}, Tool::None},
      {'Z', false, {kKeyControl, kKeyShift}, {}, Tool::None},  // redo, with nothing to redo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.repeat ? " repeat" : ""));
    s().tool = Tool::None;
    s().hold = {};
    s().pending_query.reset();
    host.calls.clear();
    host.keys = c.held;
    editor.key_down(c.key, c.repeat);
    std::vector<std::string> made;
    for (const std::string& call : host.calls) {
      const std::size_t comma = call.find(", ");
      made.push_back(comma == std::string::npos ? call.substr(0, call.find('('))
                                                : call.substr(0, comma + 2));
    }
    if (s().hold.kind != HoldKind::None) made.push_back(hold_text(s().hold));
    EXPECT_EQ(made, c.calls);
    EXPECT_EQ(s().tool, c.tool);
    host.mask_runs.clear();
    s().busy = PanelItem::none();
  }
  // Held down, a tool's letter turns the tool on and off with each repeat.
  s().tool = Tool::None;
  host.keys.clear();
  std::vector<Tool> seen;
  for (const bool repeat : {false, true, true, true}) {
    editor.key_down('R', repeat);
    seen.push_back(s().tool);
  }
  EXPECT_EQ(seen, (std::vector<Tool>{Tool::Rectangle, Tool::None, Tool::Rectangle, Tool::None}));
}

TEST(KeyToPanelItemTest, ToolLettersWinThenTheFirstMatchingButton) {
  Settings settings = Settings::default_for(0);
  settings.buttons = {
      {"p button", Mode::ai, "", std::string("p"), std::nullopt},  // loses to the Pencil
      {"no key", Mode::ai, "", std::nullopt, std::nullopt},
      {"empty", Mode::ai, "", std::string(""), std::nullopt},
      {"digit", Mode::ai, "", std::string("1"), std::nullopt},
      {"q lower", Mode::ai, "", std::string("q"), std::nullopt},
      {"q again", Mode::ai, "", std::string("Q"), std::nullopt},
  };
  struct Case {
    uint32_t key;
    PanelItem item;
  };
  const Case cases[] = {
      {'P', PanelItem::of_tool(Tool::Pencil)},
      {'p', PanelItem::of_tool(Tool::Pencil)},
      {'M', PanelItem::of_tool(Tool::MagicPencil)},
      {'1', PanelItem::of_query(3)},
      {'Q', PanelItem::of_query(4)},
      {'q', PanelItem::of_query(4)},
      {'Z', PanelItem::none()},
      {0, PanelItem::none()},
      {'a' - 1, PanelItem::none()},  // 96, keypad 0: the code of "`"
  };
  for (const Case& c : cases) EXPECT_EQ(key_to_panel_item(c.key, settings), c.item) << c.key;
}

TEST_F(ChromeTest, CursorOverThePanelsAndThePalette) {
  for (const IntPoint p : {kPencil, kSeparator, IntPoint{1046, 450}}) {
    host.cursor_screen = p;
    editor.update_cursor();
    EXPECT_EQ(host.cursor, EditorCursor::Arrow) << p.x << "," << p.y;
  }
  host.cursor_screen = kFourthSwatch;
  editor.update_cursor();
  EXPECT_EQ(host.cursor, EditorCursor::Cross);  // the palette is closed: the screen outside
  click(kPalette);
  host.cursor_screen = kFourthSwatch;
  editor.update_cursor();
  EXPECT_EQ(host.cursor, EditorCursor::Arrow);
  host.cursor_screen = IntPoint{800, 450};
  editor.update_cursor();
  EXPECT_EQ(host.cursor, EditorCursor::SizeAll);
}

// --- The bubble ---------------------------------------------------------------------------

TEST_F(ChromeTest, TheBubblesSourcesInOrder) {
  move(kCopy);
  host.advance(editor, 450);
  struct Step {
    std::function<void(EditorSession&)> change;
    std::string text;
    PanelItem anchor;
  };
  const Step steps[] = {
      {[](EditorSession&) {}, "Copy \xC2\xB7 Ctrl+C", PanelItem::of(Kind::Copy)},
      {[](EditorSession& e) {
         e.toast = Toast{PanelItem::of(Kind::Mask), "Found 3"};
       },
       "Found 3", PanelItem::of(Kind::Mask)},
      {[](EditorSession& e) {
         e.spoken_question = SpokenQuestion{{}, "", 5, 0};
       },
       "Turning the microphone on\xE2\x80\xA6", PanelItem::of_query(0)},
      {[](EditorSession& e) {
         e.pending_query = PendingQuery{{}, 6, 1};
       },
       "Sending to Google\xE2\x80\xA6", PanelItem::of_query(1)},
      {[](EditorSession& e) { e.busy = PanelItem::of(Kind::Mask); },
       "Looking for private data\xE2\x80\xA6", PanelItem::of(Kind::Mask)},
  };
  for (const Step& step : steps) {
    step.change(s());
    const auto content = bubble_content(s(), std::nullopt);
    ASSERT_TRUE(content) << step.text;
    EXPECT_EQ(content->text, step.text);
    EXPECT_EQ(content->anchor, step.anchor);
  }
}

TEST_F(ChromeTest, TheSpokenQuestionsStates) {
  struct Case {
    const char* name;
    bool listening;
    bool released;
    bool dot_visible;
    std::string heard;
    HoldKind origin;
    std::string text;
    BubbleDot dot;
    Color colour;
  };
  const std::string long_words = "0123456789" + std::string(51, 'w');  // 61 characters
  const Case cases[] = {
      {"waiting for the microphone", false, false, true, "", HoldKind::Key,
       "Turning the microphone on\xE2\x80\xA6", BubbleDot::Drawn, kWaitingGrey},
      {"waiting, the dot blinked off", false, false, false, "", HoldKind::Key,
       "Turning the microphone on\xE2\x80\xA6", BubbleDot::Space, kWaitingGrey},
      {"listening, started by its key", true, false, true, "", HoldKind::Key,
       "Speak \xC2\xB7 let go of G to ask", BubbleDot::Drawn, kListeningRed},
      {"listening, started with the mouse", true, false, false, "", HoldKind::Mouse,
       "Speak \xC2\xB7 let go of the button to ask", BubbleDot::Drawn, kListeningRed},
      {"words heard", true, false, true, "what is this", HoldKind::Key, "what is this",
       BubbleDot::Drawn, kListeningRed},
      {"many words heard", true, false, true, long_words, HoldKind::Key,
       "\xE2\x80\xA6" + long_words.substr(1), BubbleDot::Drawn, kListeningRed},
      {"let go with words", true, true, true, "what is this", HoldKind::Key, "Asking: what is this",
       BubbleDot::None, kListeningRed},
      {"let go without words", true, true, true, "", HoldKind::Key,
       "Listening to the end\xE2\x80\xA6", BubbleDot::Drawn, kListeningRed},
      {"let go before the microphone listened", false, true, true, "", HoldKind::Mouse,
       "Listening to the end\xE2\x80\xA6", BubbleDot::Drawn, kWaitingGrey},
      {"the same, the dot blinked off", false, true, false, "", HoldKind::Mouse,
       "Listening to the end\xE2\x80\xA6", BubbleDot::Space, kWaitingGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpokenQuestion q;
    q.button = 0;
    q.listening = c.listening;
    q.released = c.released;
    q.dot_visible = c.dot_visible;
    q.heard = c.heard;
    q.origin_kind = c.origin;
    q.origin_key = 'G';
    s().spoken_question = q;
    const auto content = bubble_content(s(), std::nullopt);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, c.text);
    EXPECT_EQ(content->anchor, PanelItem::of_query(0));
    EXPECT_EQ(content->dot, c.dot);
    if (c.dot != BubbleDot::None) {
      EXPECT_EQ(content->dot_colour, c.colour);
    }
    // The panel shows the question's button red while it listens and the words still come.
    EXPECT_EQ(panel_view(s(), std::nullopt).listening,
              c.listening && (!c.released || c.heard.empty()));
  }
  // A key that started it but a button without a key: the mouse's words.
  s().settings = [] {
    auto changed = std::make_shared<Settings>(Settings::default_for(0));
    changed->buttons[0].key.reset();
    return changed;
  }();
  SpokenQuestion q;
  q.listening = true;
  q.origin_kind = HoldKind::Key;
  s().spoken_question = q;
  EXPECT_EQ(bubble_content(s(), std::nullopt)->text, "Speak \xC2\xB7 let go of the button to ask");
}

TEST_F(ChromeTest, TheBubblesPlaceAndItsDot) {
  host.texts.measure_fails = false;
  move(kPencil);
  host.advance(editor, 450);
  // "Pencil · P" is 11 bytes: 66 x 14 measured, 82 x 20 with the margins, centred under the
  // button (its centre x is 642) and round(8) / 2 below the panel.
  auto layout = layout_chrome(s(), std::nullopt);
  ASSERT_TRUE(layout.bubble);
  EXPECT_EQ(layout.bubble->box, (IntRect{601, 652, 683, 672}));
  EXPECT_EQ(layout.bubble->text.rect, layout.bubble->box);
  EXPECT_EQ(layout.bubble->text.size, 12);
  EXPECT_EQ(layout.bubble->dot, BubbleDot::None);

  // A question's bubble beside the vertical queries panel, right of it, with room for the dot.
  SpokenQuestion q;
  q.button = 1;
  s().spoken_question = q;
  layout = layout_chrome(s(), std::nullopt);
  ASSERT_TRUE(layout.bubble);
  const int32_t text_width =
      int32_t(std::string("Turning the microphone on\xE2\x80\xA6").size()) * 6;
  const int32_t width = text_width + 16 + 16;
  EXPECT_EQ(layout.bubble->box, (IntRect{1052, 342, 1052 + width, 362}));
  EXPECT_EQ(layout.bubble->text.rect, (IntRect{1068, 342, 1052 + width, 362}));
  EXPECT_EQ(layout.bubble->dot, BubbleDot::Drawn);
  EXPECT_FLOAT_EQ(layout.bubble->dot_x, 1052 + 8 + 5);
  EXPECT_FLOAT_EQ(layout.bubble->dot_y, 352);
  EXPECT_FLOAT_EQ(layout.bubble->dot_radius, 5);

  // Right to left, the dot stands at the right end.
  {
    test::LanguageScope arabic(test::code("ar"));
    layout = layout_chrome(s(), std::nullopt);
  }
  ASSERT_TRUE(layout.bubble);
  const IntRect box = layout.bubble->box;
  EXPECT_EQ(layout.bubble->text.rect, (IntRect{box.left, box.top, box.right - 16, box.bottom}));
  EXPECT_FLOAT_EQ(layout.bubble->dot_x, float(box.right - 8 - 5));

  // No bubble when its button is not laid out, or its text cannot be measured.
  s().spoken_question->button = 7;
  EXPECT_FALSE(layout_chrome(s(), std::nullopt).bubble);
  s().spoken_question->button = 1;
  host.texts.measure_fails = true;
  EXPECT_FALSE(layout_chrome(s(), std::nullopt).bubble);
}

// --- What is repainted --------------------------------------------------------------------

class ChromeRepaintTest : public ChromeTest {
 protected:
  void SetUp() override {
    ChromeTest::SetUp();
    host.texts.measure_fails = false;
    host.texts.paint_boxes = true;
    editor.paint(s().bounds);
    host.invalidated.clear();
  }

  std::vector<uint8_t> back_buffer() {
    const Pixmap& p = host.surface->pixmap();
    return {p.data(), p.data() + p.size_bytes()};
  }

  // Paints what the editor invalidated, then the whole screen: both must look the same.
  void expect_partial_repaint_is_whole() {
    for (const IntRect& r : host.invalidated) editor.paint(r);
    host.invalidated.clear();
    const std::vector<uint8_t> partly = back_buffer();
    editor.paint(s().bounds);
    const std::vector<uint8_t> whole = back_buffer();
    ASSERT_EQ(partly.size(), whole.size());
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < whole.size(); i += 4) {
      if (std::memcmp(&partly[i], &whole[i], 4) != 0 && differing++ == 0) first = i / 4;
    }
    EXPECT_EQ(differing, 0u) << "first at " << first % kWidth << "," << first / kWidth;
  }
  void with_shift(const std::function<void()>& input) {
    host.keys = {kKeyShift};
    input();
    host.keys.clear();
  }
  void ctrl_key(uint32_t key) {
    host.keys = {kKeyControl};
    editor.key_down(key, false);
    host.keys.clear();
  }
  void type(std::u16string_view text) {
    for (const char16_t unit : text) editor.character(unit);
  }
};

// After each step the buffer repainted only where the editor invalidated equals a fresh paint
// of the whole screen in the same state.
TEST_F(ChromeRepaintTest, RepaintingWhatWasInvalidatedEqualsAWholeRepaint) {
  struct Step {
    const char* name;
    std::function<void()> input;
  };
  const Step steps[] = {
      {"hover a tool", [&] { move(kPencil); }},
      {"its tooltip is due", [&] { host.advance(editor, 450); }},
      {"the next tool: the tooltip goes", [&] { move(kLine); }},
      {"its tooltip", [&] { host.advance(editor, 450); }},
      {"a press hides it and picks the tool", [&] { editor.mouse_down(kLine.x, kLine.y); }},
      {"release", [&] { editor.left_up(); }},
      {"off the panels",
       [&] {
         move({800, 450});
       }},
      {"a tool by its key", [&] { editor.key_down('R', false); }},
      {"again: no tool", [&] { editor.key_down('R', true); }},
      {"hover a query button", [&] { move(kTranslate); }},
      {"its tooltip", [&] { host.advance(editor, 450); }},
      {"the palette opens", [&] { click(kPalette); }},
      {"over the swatches", [&] { move(kFourthSwatch); }},
      {"a swatch closes it", [&] { click(kFourthSwatch); }},
      {"a toast", [&] { editor.toast(PanelItem::of(Kind::Mask), "No private data found"); }},
      {"the toast expires", [&] { host.advance(editor, 3000); }},
      {"the wheel", [&] { editor.wheel(5 * 120); }},
      {"the width preview goes", [&] { host.advance(editor, 700); }},
      {"a status",
       [&] {
         s().busy = PanelItem::of(Kind::CopyText);
         editor.invalidate_chrome();
       }},
      {"the status ends",
       [&] {
         s().busy = PanelItem::none();
         editor.invalidate_chrome();
       }},
      {"hover Undo, disabled", [&] { move(kUndo); }},
      {"its tooltip", [&] { host.advance(editor, 450); }},
      {"a press on it", [&] { click(kUndo); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.input();
    expect_partial_repaint_is_whole();
  }
  EXPECT_EQ(s().colour_index, 3u);
  EXPECT_EQ(s().width, 9.0f);
}

// The same with shapes drawn, dragged, undone and deleted and a text typed. The line is 1 px
// wide: the rings of its handles reach past its bounds, and past the selection at its edge.
TEST_F(ChromeRepaintTest, ShapesAndTextRepaintWhatTheyChange) {
  struct Step {
    const char* name;
    std::function<void()> input;
  };
  const Step steps[] = {
      {"width 1", [&] { editor.wheel(-3 * 120); }},
      {"the Line", [&] { editor.key_down('L', false); }},
      {"a press starts it", [&] { editor.mouse_down(650, 330); }},
      {"at 45 degrees", [&] { with_shift([&] {
                                move({700, 380});
                              }); }},
      {"level", [&] { with_shift([&] {
                        move({800, 340});
                      }); }},
      {"released: drawn and selected", [&] { editor.left_up(); }},
      {"no tool", [&] { editor.key_down('L', false); }},
      {"its end's handle",
       [&] {
         editor.mouse_down(800, 330);
         ASSERT_TRUE(s().shape_drag);
         EXPECT_EQ(s().shape_drag->kind, ShapeDrag::Kind::Handle);
       }},
      {"to the selection's top edge",
       [&] {
         move({850, 290});
       }},
      {"snapped with Shift", [&] { with_shift([&] {
                                     move({900, 296});
                                   }); }},
      {"into the corner",
       [&] {
         move({1010, 290});
       }},
      {"back inside",
       [&] {
         move({950, 320});
       }},
      {"released", [&] { editor.left_up(); }},
      {"its body",
       [&] {
         editor.mouse_down(800, 325);
         ASSERT_TRUE(s().shape_drag);
         EXPECT_EQ(s().shape_drag->kind, ShapeDrag::Kind::Body);
       }},
      {"not yet moving",
       [&] {
         move({801, 326});
       }},
      {"moving",
       [&] {
         move({760, 420});
       }},
      {"to the edge",
       [&] {
         move({600, 560});
       }},
      {"dropped", [&] { editor.left_up(); }},
      {"the Rectangle", [&] { editor.key_down('R', false); }},
      {"a square",
       [&] {
         editor.mouse_down(640, 450);
         with_shift([&] { move({700, 520}); });
       }},
      {"flipped", [&] { with_shift([&] {
                          move({610, 590});
                        }); }},
      {"drawn", [&] { editor.left_up(); }},
      {"the Pencil", [&] { editor.key_down('P', false); }},
      {"a stroke",
       [&] {
         editor.mouse_down(900, 450);
         for (int i = 1; i <= 20; ++i) move({900 + 3 * i, 450 + (i % 4) * 5});
       }},
      {"its end", [&] { editor.left_up(); }},
      {"undo", [&] { ctrl_key('Z'); }},
      {"redo", [&] { ctrl_key('Y'); }},
      {"no tool again", [&] { editor.key_down('P', false); }},
      {"the square selected",
       [&] {
         click({640, 480});
         EXPECT_EQ(s().selected_shape, 1u);
       }},
      {"deleted",
       [&] {
         editor.key_down(kKeyDelete, false);
         EXPECT_EQ(s().history.shapes.size(), 2u);
       }},
      {"the Text tool", [&] { editor.key_down('N', false); }},
      {"a box",
       [&] {
         click({700, 480});
       }},
      {"typing", [&] { type(u"hi é"); }},
      {"a line break", [&] { with_shift([&] { editor.character(13); }); }},
      {"the second line", [&] { type(u"xy"); }},
      {"the caret blinks off", [&] { host.advance(editor, 530); }},
      {"and on", [&] { host.advance(editor, 530); }},
      {"left", [&] { editor.key_down(kKeyLeft, false); }},
      {"backspace", [&] { editor.character(8); }},
      {"a bigger size", [&] { editor.wheel(4 * 120); }},
      {"committed",
       [&] {
         editor.key_down(kKeyReturn, false);
         ASSERT_EQ(s().history.shapes.size(), 3u);
         EXPECT_TRUE(std::holds_alternative<Text>(s().history.shapes[2].geometry));
       }},
      {"opened again",
       [&] {
         click({712, 490});
         ASSERT_TRUE(s().text_box);
         EXPECT_TRUE(s().text_box->edited);
       }},
      {"home", [&] { editor.key_down(kKeyHome, false); }},
      {"typed into", [&] { type(u"--"); }},
      {"cancelled", [&] { editor.key_down(kKeyEscape, false); }},
      {"a text outside the selection's right edge",
       [&] {
         click({985, 560});
       }},
      {"runs past it", [&] { type(u"abcdefgh"); }},
      {"and is dropped", [&] { editor.key_down(kKeyEscape, false); }},
      {"undo of the text and the deletion",
       [&] {
         ctrl_key('Z');
         ctrl_key('Z');
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.input();
    expect_partial_repaint_is_whole();
  }
  EXPECT_EQ(s().history.shapes.size(), 3u);
}

}  // namespace
}  // namespace tessivo

// The text tool in the running editor through the fake host and its text renderer: opening a
// box, each editing key and character, the live label and its sizes, committing and cancelling
// with their undo steps, editing a committed label, the caret's blink, the input method's
// calls, pasting, and a renderer that fails.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "drawing_scene.h"
#include "editor/editor.h"
#include "editor/panels.h"
#include "fake_host.h"

namespace tessivo {
namespace {

constexpr IntRect kSelection = test::kDrawingSelection;
constexpr Rgba kRed = test::kDefaultRed;

class TextToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::open_drawing_session(host, editor);
    s().tool = Tool::Text;
  }

  EditorSession& s() { return *editor.session; }
  const ShapeList& shapes() { return s().history.shapes; }
  TextBox& box() { return *s().text_box; }
  void click(int32_t x, int32_t y, std::optional<int32_t> to_x = {}, int32_t to_y = 0) {
    host.cursor_screen = IntPoint{x, y};
    editor.mouse_down(x, y);
    if (to_x) {
      host.cursor_screen = IntPoint{*to_x, to_y};
      editor.mouse_move(*to_x, to_y);
    }
    editor.left_up();
  }
  // Characters as WM_CHAR brings them: UTF-16 units, a line feed as Shift+Enter's CR.
  void type(std::u16string_view text) {
    for (const char16_t unit : text) {
      if (unit == u'\n') host.keys = {kKeyShift};
      editor.character(unit == u'\n' ? 13 : unit);
      host.keys.clear();
    }
  }
  void key(uint32_t virtual_key, std::set<uint32_t> held = {}) {
    host.keys = std::move(held);
    editor.key_down(virtual_key, false);
    host.keys.clear();
  }
  // A label committed at (100, 100): "hi".
  void commit_label(std::u16string_view text = u"hi", IntPoint at = {100, 100}) {
    click(at.x, at.y);
    type(text);
    key(kKeyReturn);
  }

  test::FakeHost host;
  Editor editor{host};
};

TEST_F(TextToolTest, EachEditingInput) {
  enum class By { Key, Char };
  struct Case {
    const char* name;
    std::u16string text;
    std::size_t caret;  // a byte offset into the UTF-8 text
    By by;
    uint32_t code;
    std::set<uint32_t> held;
    std::string after;
    std::size_t caret_after;
  };
  const Case cases[] = {
      {"left at the start", u"ab", 0, By::Key, kKeyLeft, {}, "ab", 0},
      {"left over a two-byte character", u"a\u00e9", 3, By::Key, kKeyLeft, {}, "a\u00e9", 1},
      {"right over a three-byte character",
       u"\u20ac\u00e9",
       0,
       By::Key,
       kKeyRight,
       {},
       "\u20ac\u00e9",
       3},
      {"right at the end", u"ab", 2, By::Key, kKeyRight, {}, "ab", 2},
      {"home on the second line", u"ab\ncd", 4, By::Key, kKeyHome, {}, "ab\ncd", 3},
      {"home on the first line", u"ab\ncd", 1, By::Key, kKeyHome, {}, "ab\ncd", 0},
      {"end on the first line", u"ab\ncd", 1, By::Key, kKeyEnd, {}, "ab\ncd", 2},
      {"end on the last line", u"ab\ncd", 3, By::Key, kKeyEnd, {}, "ab\ncd", 5},
      {"home after a trailing line feed", u"ab\n", 3, By::Key, kKeyHome, {}, "ab\n", 3},
      {"end after a trailing line feed", u"ab\n", 3, By::Key, kKeyEnd, {}, "ab\n", 3},
      {"home at a line's end before its line feed",
       u"ab\ncd\n",
       5,
       By::Key,
       kKeyHome,
       {},
       "ab\ncd\n",
       3},
      {"end stays before the line feed", u"ab\ncd\n", 5, By::Key, kKeyEnd, {}, "ab\ncd\n", 5},
      {"delete a three-byte character", u"a\u20acb", 1, By::Key, kKeyDelete, {}, "ab", 1},
      {"backspace a three-byte character", u"a\u20acb", 4, By::Char, 8, {}, "ab", 1},
      {"backspace at the start", u"ab", 0, By::Char, 8, {}, "ab", 0},
      {"shift+enter breaks the line", u"ab", 1, By::Char, 13, {kKeyShift}, "a\nb", 2},
      {"a bare carriage return does nothing", u"ab", 1, By::Char, 13, {}, "ab", 1},
      {"a letter", u"ab", 1, By::Char, 'x', {}, "axb", 2},
      {"a two-byte letter", u"ab", 2, By::Char, 0xE9, {}, "ab\u00e9", 4},
      {"a tab is a control character", u"ab", 1, By::Char, 9, {}, "ab", 1},
      {"so is DEL", u"ab", 1, By::Char, 127, {}, "ab", 1},
      {"and NEL", u"ab", 1, By::Char, 0x85, {}, "ab", 1},
      {"a surrogate half", u"ab", 1, By::Char, 0xD83D, {}, "ab", 1},
      {"its other half", u"ab", 1, By::Char, 0xDE00, {}, "ab", 1},
      {"a letter key does nothing by itself", u"ab", 1, By::Key, 'R', {}, "ab", 1},
      {"nor another key with Ctrl", u"ab", 1, By::Key, 'A', {kKeyControl}, "ab", 1},
      {"nor Enter's key with Shift", u"ab", 1, By::Key, kKeyReturn, {kKeyShift}, "ab", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    click(100, 100);
    ASSERT_TRUE(s().text_box);
    type(c.text);
    box().caret = c.caret;
    if (c.by == By::Key) {
      key(c.code, c.held);
    } else {
      host.keys = c.held;
      editor.character(c.code);
      host.keys.clear();
    }
    ASSERT_TRUE(s().text_box);
    EXPECT_EQ(box().text, c.after);
    EXPECT_EQ(box().caret, c.caret_after);
    EXPECT_EQ(s().tool, Tool::Text);  // no letter chose a tool
    key(kKeyEscape);
    EXPECT_FALSE(s().text_box);
  }
}

TEST_F(TextToolTest, DeleteAtTheEndLaysNothingOut) {
  click(100, 100);
  type(u"ab");
  const std::size_t renderings = host.renderings.size();
  key(kKeyDelete);
  EXPECT_EQ(host.renderings.size(), renderings);
  key(kKeyLeft);
  EXPECT_EQ(host.renderings.size(), renderings + 1);
  EXPECT_EQ(host.renderings.back().caret, 1u);
}

TEST_F(TextToolTest, PastingTurnsWindowsLineEndsIntoLineFeeds) {
  click(100, 100);
  type(u"<>");
  box().caret = 1;
  host.clipboard_text_value = "one\r\ntwo\rthree\n\r\n";
  key('V', {kKeyControl});
  EXPECT_EQ(box().text, "<one\ntwo\nthree\n\n>");
  EXPECT_EQ(box().caret, 16u);
  // Without a text on the clipboard nothing changes.
  host.clipboard_text_value.reset();
  key('V', {kKeyControl});
  EXPECT_EQ(box().text, "<one\ntwo\nthree\n\n>");
}

TEST_F(TextToolTest, ACommittedTextIsOneLabelAndOneStepAndIsSelected) {
  click(100, 100);
  EXPECT_EQ(box().x, 100);
  EXPECT_EQ(box().y, 100);
  EXPECT_FALSE(box().shape);  // nothing typed yet
  type(u"hi");
  ASSERT_TRUE(box().shape);
  key(kKeyReturn);
  EXPECT_FALSE(s().text_box);
  ASSERT_EQ(shapes().size(), 1u);
  // At scale 1 and width 4: 20 px, shadow radius 2, offset 1, margin 6.
  const auto& label = std::get<Text>(shapes()[0].geometry);
  EXPECT_EQ(label.text(), "hi");
  EXPECT_EQ(label.x, 94);
  EXPECT_EQ(label.y, 94);
  EXPECT_EQ(label.font_size, 20);
  EXPECT_EQ(label.mask_width(), 2u * 10 + 12);
  EXPECT_EQ(label.mask_height(), 22u + 12);
  EXPECT_EQ(shapes()[0].colour, kRed);
  EXPECT_EQ(shapes()[0].width, 4);
  EXPECT_EQ(s().selected_shape, 0u);
  EXPECT_EQ(s().history.undo_stack().size(), 1u);
  EXPECT_FALSE(s().shape_layer);
}

TEST_F(TextToolTest, EmptyAndBlankTextsLeaveNothing) {
  for (const std::u16string_view typed : {u"", u"  ", u" \u3000 "}) {
    click(100, 100);
    type(typed);
    if (!typed.empty()) {
      host.keys = {kKeyShift};
      editor.character(13);
      host.keys.clear();
    }
    key(kKeyReturn);
    EXPECT_TRUE(shapes().empty());
    EXPECT_TRUE(s().history.undo_stack().empty());
    EXPECT_FALSE(s().selected_shape);
  }
}

TEST_F(TextToolTest, AtScaleOneAndAHalfWidthFourIsThirtyPixels) {
  click(400, 100);
  type(u"a");
  ASSERT_FALSE(host.renderings.empty());
  EXPECT_EQ(host.renderings.back().pixel_height, 30);
  EXPECT_EQ(host.renderings.back().margin, 9);  // 2 x 3 + 2 + 1
  ASSERT_TRUE(box().shape);
  const auto& label = std::get<Text>(box().shape->geometry);
  EXPECT_EQ(label.x, 391);
  EXPECT_EQ(label.font_size, 30);
  EXPECT_EQ(box().shape->width, 6);
  // The caret: round(1.5 x 1.5) = 2 px wide, one line high, after the first character.
  EXPECT_EQ(box().caret_rect, (IntRect{391 + 9 + 15, 91 + 9, 391 + 9 + 15 + 2, 91 + 9 + 32}));
}

TEST_F(TextToolTest, TheWheelSetsTheTextSizeAndTheWidthAlike) {
  click(100, 100);
  type(u"a");
  editor.wheel(3 * 120);
  EXPECT_EQ(box().size, 7);
  EXPECT_EQ(s().width, 7);
  EXPECT_EQ(host.renderings.back().pixel_height, 26);
  // A text box opened at width 12 and a session width changed elsewhere come together.
  key(kKeyEscape);
  s().width = 12;
  click(100, 100);
  s().width = 3;
  editor.wheel(-60);  // half a notch
  EXPECT_EQ(box().size, 11.5f);
  EXPECT_EQ(s().width, 11.5f);
  editor.wheel(100 * 120);
  EXPECT_EQ(box().size, 50);
  EXPECT_EQ(s().width, 50);
}

TEST_F(TextToolTest, EditingALabel) {
  struct Shape3 {
    static Shape line(float y) { return {Line{60, y, 300, y}, kRed, 4}; }
  };
  // A line, the label, a line: the label keeps its place in the middle.
  s().history.snapshot();
  s().history.shapes.push_back(Shape3::line(60));
  commit_label();
  s().history.snapshot();
  s().history.shapes.push_back(Shape3::line(250));
  const ShapeList before = shapes();
  const std::size_t steps = s().history.undo_stack().size();
  ASSERT_EQ(steps, 3u);

  // A press and release on it with the Text tool opens it; Esc puts it back unselected.
  click(100, 100);
  ASSERT_TRUE(s().text_box);
  EXPECT_EQ(box().text, "hi");
  EXPECT_EQ(box().caret, 2u);
  EXPECT_EQ(box().x, 100);
  EXPECT_EQ(box().size, 4);
  EXPECT_EQ(shapes().size(), 2u);
  key(kKeyEscape);
  EXPECT_EQ(shapes(), before);
  EXPECT_EQ(s().history.undo_stack().size(), steps);
  EXPECT_FALSE(s().selected_shape);

  // Committed unchanged: no step, but selected.
  click(100, 100);
  key(kKeyReturn);
  EXPECT_EQ(shapes(), before);
  EXPECT_EQ(s().history.undo_stack().size(), steps);
  EXPECT_EQ(s().selected_shape, 1u);

  // Changed: one step, back at its place.
  click(100, 100);
  type(u"!");
  key(kKeyReturn);
  ASSERT_EQ(shapes().size(), 3u);
  EXPECT_EQ(std::get<Text>(shapes()[1].geometry).text(), "hi!");
  EXPECT_EQ(shapes()[2], before[2]);
  EXPECT_EQ(s().history.undo_stack().size(), steps + 1);

  // Emptied: deleted, and undo brings it back.
  click(100, 100);
  type(u"\b\b\b");
  key(kKeyReturn);
  EXPECT_EQ(shapes().size(), 2u);
  EXPECT_FALSE(s().selected_shape);
  key('Z', {kKeyControl});
  ASSERT_EQ(shapes().size(), 3u);
  EXPECT_EQ(std::get<Text>(shapes()[1].geometry).text(), "hi!");

  // Dragged instead, it moves and opens nothing.
  click(100, 100, 130, 110);
  EXPECT_FALSE(s().text_box);
  EXPECT_EQ(std::get<Text>(shapes()[1].geometry).x, 94 + 30);
}

TEST_F(TextToolTest, ARendererThatFailsKeepsTheLabelItHad) {
  click(100, 100);
  type(u"a");
  host.render_error = Error::message("no font");
  type(u"b");
  ASSERT_EQ(host.printed.size(), 1u);
  EXPECT_EQ(host.printed[0], "The label couldn't be drawn: no font");
  EXPECT_EQ(box().text, "ab");
  ASSERT_TRUE(box().shape);
  EXPECT_EQ(std::get<Text>(box().shape->geometry).text(), "a");
  EXPECT_TRUE(box().caret_visible);
  EXPECT_TRUE(host.timers.contains(kCaretTimer));
  key(kKeyReturn);
  ASSERT_EQ(shapes().size(), 1u);
  EXPECT_EQ(std::get<Text>(shapes()[0].geometry).text(), "a");
}

TEST_F(TextToolTest, AnEditedLabelThatNeverRendersGoesBackAsItWas) {
  commit_label();
  const ShapeList before = shapes();
  const std::size_t steps = s().history.undo_stack().size();
  host.render_error = Error::message("no font");
  click(100, 100);
  ASSERT_TRUE(s().text_box);
  EXPECT_FALSE(box().shape);
  type(u"!");
  key(kKeyReturn);
  EXPECT_EQ(shapes(), before);
  EXPECT_EQ(s().history.undo_stack().size(), steps);
  EXPECT_FALSE(s().selected_shape);
}

TEST_F(TextToolTest, TheCaretBlinksByItsTimerRepaintingOnlyItself) {
  click(100, 100);
  type(u"a");
  ASSERT_EQ(host.timers.at(kCaretTimer), host.now + 530);
  const IntRect caret = box().caret_rect;
  host.invalidated.clear();
  host.advance(editor, 530);
  EXPECT_FALSE(box().caret_visible);
  EXPECT_EQ(host.invalidated, std::vector<IntRect>{caret});
  host.advance(editor, 530);
  EXPECT_TRUE(box().caret_visible);
  // Typing shows it at once and starts the blink again.
  host.advance(editor, 530);
  type(u"b");
  EXPECT_TRUE(box().caret_visible);
  EXPECT_EQ(host.timers.at(kCaretTimer), host.now + 530);
  key(kKeyReturn);
  EXPECT_FALSE(host.timers.contains(kCaretTimer));
  host.advance(editor, 2000);  // without a box the timer is gone
}

TEST_F(TextToolTest, TheInputMethodFollowsTheBox) {
  click(100, 100);
  type(u"a");
  key(kKeyReturn);
  // The caret stands at the anchor, then one 10 px character further.
  EXPECT_EQ(host.input_method,
            (std::vector<std::string>{"enable", "move 100,100", "move 110,100", "disable"}));
  host.input_method.clear();
  click(300, 200);
  key(kKeyEscape);
  EXPECT_EQ(host.input_method, (std::vector<std::string>{"enable", "move 300,200", "disable"}));
  host.input_method.clear();
  click(300, 200);
  editor.right_up();  // starts over
  EXPECT_FALSE(s().text_box);
  EXPECT_EQ(host.input_method.back(), "disable");
}

TEST_F(TextToolTest, CopyAndSaveKeysCommitFirst) {
  struct Case {
    uint32_t key;
    std::set<uint32_t> held;
    std::string first_call;
  };
  const Case cases[] = {
      {'C', {kKeyControl}, "copy_image_to_clipboard"},
      {'C', {kKeyControl, kKeyShift}, "start_text_reading"},
      {'S', {kKeyControl}, "create_folders"},
      {'S', {kKeyControl, kKeyShift}, "save_file_dialog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_call);
    editor.close();
    test::open_drawing_session(host, editor);
    s().tool = Tool::Text;
    host.calls.clear();
    host.text_readings.clear();
    click(100, 100);
    type(u"hi");
    key(c.key, c.held);
    std::string first = host.calls.empty() ? "" : host.calls.front();
    if (!host.text_readings.empty()) first = "start_text_reading";
    EXPECT_EQ(first.substr(0, first.find('(')), c.first_call);
    if (editor.session) {
      EXPECT_FALSE(s().text_box);
      ASSERT_FALSE(shapes().empty());
      EXPECT_TRUE(std::holds_alternative<Text>(shapes().back().geometry));
    }
  }
  // The copied picture holds the label: the "h" cell's block at (101..109, 101..120).
  ASSERT_FALSE(host.clipboard.empty());
  const Image& picture = host.clipboard.front();
  const uint8_t* p = picture.pixels.data() + (std::size_t(110 - 40) * picture.width + 65) * 4;
  EXPECT_EQ(p[2], 0xE5);
  EXPECT_EQ(p[1], 0x39);
}

TEST_F(TextToolTest, APressCommitsUnlessOnThePaletteButtonAndASwatchRecolours) {
  const auto panels = layout_panels(s());
  ASSERT_TRUE(panels);
  IntRect palette_button;
  for (const PanelButton& b : panels->tools.items) {
    if (b.item.kind == PanelItem::Kind::Palette) palette_button = b.rect;
  }
  ASSERT_FALSE(palette_button.is_empty());
  click(100, 100);
  type(u"a");
  click(palette_button.left + 2, palette_button.top + 2);
  ASSERT_TRUE(s().text_box);
  ASSERT_TRUE(s().palette_shown);
  const auto swatches = palette_layout(s());
  ASSERT_TRUE(swatches);
  const std::size_t renderings = host.renderings.size();
  const IntRect swatch = swatches->swatches[2];
  click(swatch.left + 1, swatch.top + 1);
  EXPECT_FALSE(s().palette_shown);
  EXPECT_EQ(s().colour_index, 2u);
  ASSERT_TRUE(s().text_box);
  EXPECT_EQ(box().colour, Rgba::from_word(s().palette[2]));
  EXPECT_EQ(box().shape->colour, Rgba::from_word(s().palette[2]));
  EXPECT_EQ(host.renderings.size(), renderings + 1);
  // Any other press commits: here a new box opens at once.
  click(300, 200);
  ASSERT_EQ(shapes().size(), 1u);
  EXPECT_EQ(shapes()[0].colour, Rgba::from_word(s().palette[2]));
  ASSERT_TRUE(s().text_box);
  EXPECT_EQ(box().x, 300);
  EXPECT_FALSE(s().selected_shape);  // the new box took the selection away
}

TEST_F(TextToolTest, APressOnACommandCommitsAndRunsIt) {
  click(100, 100);
  type(u"a");
  const auto panels = layout_panels(s());
  ASSERT_TRUE(panels);
  for (const PanelButton& b : panels->tools.items) {
    if (b.item.kind == PanelItem::Kind::Undo) {
      click(b.rect.left + 2, b.rect.top + 2);  // commits, then undoes the commit
    }
  }
  EXPECT_FALSE(s().text_box);
  EXPECT_TRUE(shapes().empty());
  EXPECT_EQ(s().history.redo_stack().size(), 1u);
}

}  // namespace
}  // namespace tessivo

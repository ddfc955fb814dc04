// Copy-text in the editor core: Ctrl+Shift+C starts a reading of the rendered selection while
// the session waits busy, and the result becomes clipboard text (closing the editor) or a toast;
// results of earlier runs, or arriving after Esc, are dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "fake_host.h"

namespace tessivo {
namespace {

using test::FakeHost;

const PanelItem kCopyText = PanelItem::of(PanelItem::Kind::CopyText);

std::unique_ptr<TextReadResult> text(std::string t) {
  return std::make_unique<TextReadResult>(std::move(t));
}
std::unique_ptr<TextReadResult> failure(std::string t) {
  return std::make_unique<TextReadResult>(std::unexpected(Error::message(std::move(t))));
}

class CopyTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.screen = test::fake_screen(200, 100, {{0, 0, 200, 100, 1.0f}}, {});
    host.texts.measure_fails = true;
    open();
  }
  void open() {
    ASSERT_TRUE(editor.freeze_screen(std::make_shared<Settings>(Settings::default_for(0))));
    editor.session->selection.valid = true;
    editor.session->selection.rect = {10, 20, 14, 23};
  }
  void press_ctrl_shift_c() {
    host.keys = {kKeyControl, kKeyShift};
    editor.key_down('C', false);
    host.keys.clear();
  }
  // Ctrl+Shift+C, and the run number the reading was started with.
  uint64_t start_reading() {
    const std::size_t before = host.text_readings.size();
    press_ctrl_shift_c();
    EXPECT_EQ(host.text_readings.size(), before + 1);
    return host.text_readings.empty() ? 0 : host.text_readings.back().run;
  }
  EditorSession& s() { return *editor.session; }

  FakeHost host;
  Editor editor{host};
};

TEST_F(CopyTextTest, CtrlShiftCReadsTheRenderedSelectionWhileBusy) {
  s().tooltip_shown = true;
  host.invalidated.clear();
  const uint64_t run = start_reading();
  ASSERT_EQ(host.text_readings.size(), 1u);
  EXPECT_EQ(host.text_readings[0].picture, *editor.render());
  EXPECT_EQ(run, editor.run_counter);
  EXPECT_EQ(s().busy, kCopyText);
  EXPECT_EQ(s().busy_run, run);
  EXPECT_FALSE(s().tooltip_shown);
  EXPECT_FALSE(host.invalidated.empty());  // the bubble shows the busy state
  // Busy: a second press starts nothing.
  press_ctrl_shift_c();
  EXPECT_EQ(host.text_readings.size(), 1u);
}

TEST_F(CopyTextTest, NothingWithoutASelectionOrWhileAnotherWorkRuns) {
  s().selection.valid = false;
  press_ctrl_shift_c();
  s().selection.valid = true;
  s().selection.rect = {10, 20, 10, 40};  // no width
  press_ctrl_shift_c();
  s().selection.rect = {10, 20, 14, 23};
  s().busy = PanelItem::of(PanelItem::Kind::Mask);
  press_ctrl_shift_c();
  s().busy = PanelItem::none();
  s().hold = {0, HoldKind::Key, 'Q'};
  editor.copy_text();
  EXPECT_TRUE(host.text_readings.empty());
  EXPECT_EQ(editor.run_counter, 0u);
}

TEST_F(CopyTextTest, Results) {
  struct Case {
    const char* name;
    std::unique_ptr<TextReadResult> (*result)();
    std::optional<Error> copy_error;
    bool closes;
    std::vector<std::string> copied;
    std::optional<std::string> toast;
  };
  const Case cases[] = {
      {"text is copied as recognised, untrimmed, and the editor closes",
       [] { return text("  two\nlines \n"); },
       std::nullopt,
       true,
       {"  two\nlines \n"},
       std::nullopt},
      {"a reading error is the toast",
       [] { return failure("Windows has no text recognition"); },
       std::nullopt,
       false,
       {},
       "Windows has no text recognition"},
      {"nothing read", [] { return text(""); }, std::nullopt, false, {}, "No text found"},
      {"only blanks",
       [] { return text(" \n\t\xE2\x80\x83"); },
       std::nullopt,
       false,
       {},
       "No text found"},
      {"the clipboard refuses",
       [] { return text("abc"); },
       Error::os(5, "Access is denied."),
       false,
       {},
       "Couldn't copy: Access is denied. (os error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.copied_texts.clear();
    host.copy_text_error = c.copy_error;
    if (!editor.session) open();
    const uint64_t run = start_reading();
    const int hides = host.hides;
    editor.on_text_result(run, c.result());
    EXPECT_EQ(host.copied_texts, c.copied);
    EXPECT_EQ(!editor.session, c.closes);
    EXPECT_EQ(host.hides, hides + (c.closes ? 1 : 0));
    if (editor.session) {
      EXPECT_EQ(s().busy, PanelItem::none());  // the editor stays, idle again
      ASSERT_TRUE(s().toast);
      EXPECT_EQ(s().toast->anchor, kCopyText);
      EXPECT_EQ(s().toast->text, c.toast);
      EXPECT_TRUE(host.timers.contains(kToastTimer));
    }
  }
}

TEST_F(CopyTextTest, AResultAfterEscIsDropped) {
  const uint64_t run = start_reading();
  editor.key_down(kKeyEscape, false);
  ASSERT_FALSE(editor.session);
  editor.on_text_result(run, text("late"));
  EXPECT_TRUE(host.copied_texts.empty());
  EXPECT_FALSE(editor.session);
}

TEST_F(CopyTextTest, TheResultOfAnEarlierRunIsDropped) {
  // Esc during a reading, a new capture, a new reading: the old result must neither be copied
  // nor close the new editor, nor clear its busy state.
  const uint64_t old_run = start_reading();
  editor.key_down(kKeyEscape, false);
  open();
  const uint64_t new_run = start_reading();
  ASSERT_NE(old_run, new_run);
  editor.on_text_result(old_run, text("old"));
  ASSERT_TRUE(editor.session);
  EXPECT_TRUE(host.copied_texts.empty());
  EXPECT_EQ(s().busy, kCopyText);
  EXPECT_FALSE(s().toast);
  editor.on_text_result(new_run, text("new"));
  EXPECT_EQ(host.copied_texts, (std::vector<std::string>{"new"}));
  EXPECT_FALSE(editor.session);
}

TEST_F(CopyTextTest, AResultWhileNotReadingIsDropped) {
  editor.on_text_result(0, text("stray"));
  s().busy = PanelItem::of(PanelItem::Kind::Mask);  // masking runs, with run 0
  editor.on_text_result(0, text("stray"));
  EXPECT_TRUE(host.copied_texts.empty());
  EXPECT_EQ(s().busy, PanelItem::of(PanelItem::Kind::Mask));
  EXPECT_FALSE(s().toast);
}

TEST_F(CopyTextTest, AThreadThatCannotStartLeavesTheEditorIdleWithAToast) {
  host.text_reading_error = Error::os(8, "Not enough memory resources are available.");
  press_ctrl_shift_c();
  ASSERT_TRUE(editor.session);
  EXPECT_EQ(s().busy, PanelItem::none());
  ASSERT_TRUE(s().toast);
  EXPECT_EQ(s().toast->anchor, kCopyText);
  EXPECT_EQ(s().toast->text,
            "The text couldn't be read: Not enough memory resources are available. (os error 8)");
  // Idle again: the next press tries anew.
  host.text_reading_error.reset();
  start_reading();
}

}  // namespace
}  // namespace tessivo

// Masking in the editor core: Ctrl+M starts a run of the rendered selection while the session
// waits busy, and the rectangles it finds become filled rectangles in the current colour that
// one Undo removes, with the toasts of an empty result, an error and the model's download;
// results of earlier runs, or arriving after Esc, are dropped.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "fake_host.h"

namespace tessivo {
namespace {

using test::FakeHost;

const PanelItem kMask = PanelItem::of(PanelItem::Kind::Mask);
const Monitor kLeft{0, 0, 200, 100, 1.0f};
const Monitor kRight{200, 0, 400, 100, 1.5f};
constexpr IntRect kSelection{150, 10, 260, 80};  // over both monitors

std::unique_ptr<MaskResult> rects(std::vector<IntRect> r) {
  return std::make_unique<MaskResult>(std::move(r));
}
std::unique_ptr<MaskResult> failure(std::string t) {
  return std::make_unique<MaskResult>(std::unexpected(Error::message(std::move(t))));
}

std::shared_ptr<const Settings> settings_with(std::vector<std::string> colors) {
  auto s = std::make_shared<Settings>(Settings::default_for(0));
  s->colors = std::move(colors);
  s->width = 4;
  return s;
}

class MaskingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.screen = test::fake_screen(400, 100, {kLeft, kRight}, {});
    host.texts.measure_fails = true;
    open();
  }
  void open(std::vector<std::string> colors = {"#E53935", "#1E88E5"}) {
    if (editor.session) editor.close();
    ASSERT_TRUE(editor.freeze_screen(settings_with(std::move(colors))));
    editor.session->selection.valid = true;
    editor.session->selection.rect = kSelection;
  }
  void press_ctrl_m() {
    host.keys = {kKeyControl};
    editor.key_down('M', false);
    host.keys.clear();
  }
  // Ctrl+M, and the run number the masking was started with.
  uint64_t start_masking() {
    const std::size_t before = host.mask_runs.size();
    press_ctrl_m();
    EXPECT_EQ(host.mask_runs.size(), before + 1);
    return host.mask_runs.empty() ? 0 : host.mask_runs.back().run;
  }
  EditorSession& s() { return *editor.session; }
  std::optional<std::string> toast() const {
    if (!editor.session || !editor.session->toast) return std::nullopt;
    EXPECT_EQ(editor.session->toast->anchor, kMask);
    return editor.session->toast->text;
  }

  FakeHost host;
  Editor editor{host};
};

Shape filled(IntRect r, ShapeColour colour, float width) {
  return {FilledRectangle{float(r.left), float(r.top), float(r.right), float(r.bottom)}, colour,
          width};
}

TEST_F(MaskingTest, CtrlMMasksTheRenderedSelectionWhileBusy) {
  s().tooltip_shown = true;
  s().palette_shown = true;
  host.invalidated.clear();
  const uint64_t run = start_masking();
  ASSERT_EQ(host.mask_runs.size(), 1u);
  EXPECT_EQ(host.mask_runs[0].picture, *editor.render());
  EXPECT_EQ(host.mask_runs[0].selection, kSelection);
  EXPECT_EQ(run, editor.run_counter);
  EXPECT_EQ(s().busy, kMask);
  EXPECT_EQ(s().busy_run, run);
  EXPECT_FALSE(s().tooltip_shown);
  EXPECT_FALSE(s().palette_shown);
  EXPECT_FALSE(host.invalidated.empty());  // the bubble shows the busy state
  // Busy: a second Ctrl+M, or the button, starts nothing.
  press_ctrl_m();
  editor.run_action(kMask);
  EXPECT_EQ(host.mask_runs.size(), 1u);
}

TEST_F(MaskingTest, NothingWithoutASelectionOrWhileAnotherWorkRuns) {
  s().selection.valid = false;
  press_ctrl_m();
  s().selection.valid = true;
  s().selection.rect = {10, 20, 40, 20};  // no height
  press_ctrl_m();
  s().selection.rect = kSelection;
  s().busy = PanelItem::of(PanelItem::Kind::CopyText);
  press_ctrl_m();
  s().busy = PanelItem::none();
  s().pending_query = PendingQuery{{}, 1, 0};
  editor.mask();
  EXPECT_TRUE(host.mask_runs.empty());
  EXPECT_EQ(editor.run_counter, 0u);
}

TEST_F(MaskingTest, ThreeRectanglesBecomeThreeShapesThatOneUndoRemoves) {
  s().colour_index = 1;                                                   // #1E88E5
  s().history.shapes.push_back(filled({0, 0, 5, 5}, {1, 2, 3, 255}, 2));  // drawn earlier
  const ShapeList before = s().history.shapes;
  s().selected_shape = 0;
  const uint64_t run = start_masking();
  host.invalidated.clear();
  // The third lies on the monitor at 150 %: 1.5 times the width.
  const std::vector<IntRect> found{{150, 10, 170, 20}, {160, 30, 190, 44}, {210, 50, 260, 80}};
  editor.on_mask_result(run, rects(found));
  EXPECT_EQ(s().busy, PanelItem::none());
  const Rgba blue{0x1E, 0x88, 0xE5, 255};
  ShapeList expected = before;
  expected.push_back(filled(found[0], blue, 4));
  expected.push_back(filled(found[1], blue, 4));
  expected.push_back(filled(found[2], blue, 6));
  EXPECT_EQ(s().history.shapes, expected);
  EXPECT_FALSE(s().selected_shape);
  EXPECT_FALSE(s().toast);  // the model is ready: no note
  for (const Shape& shape : std::vector<Shape>(expected.begin() + 1, expected.end())) {
    EXPECT_NE(std::find(host.invalidated.begin(), host.invalidated.end(), shape.bounds()),
              host.invalidated.end());
  }
  editor.undo_redo(HistoryStep::Undo);
  EXPECT_EQ(s().history.shapes, before);
}

TEST_F(MaskingTest, MasksAreOpaqueInATranslucentColour) {
  open({"#11223380"});
  const uint64_t run = start_masking();
  editor.on_mask_result(run, rects({{150, 10, 160, 20}}));
  ASSERT_EQ(s().history.shapes.size(), 1u);
  EXPECT_EQ(s().history.shapes[0].colour, (Rgba{0x11, 0x22, 0x33, 255}));
  // The rendered picture shows the colour itself there, nothing of what lay below.
  const auto picture = editor.render();
  ASSERT_TRUE(picture);
  const uint8_t* p = picture->pixels.data() + (std::size_t(5) * picture->width + 5) * 4;
  EXPECT_EQ((std::vector<uint8_t>(p, p + 3)), (std::vector<uint8_t>{0x33, 0x22, 0x11}));
}

TEST_F(MaskingTest, ToastsOfTheResults) {
  const std::string note = "Names and addresses aren't looked for until the model is downloaded: ";
  struct Case {
    const char* name;
    std::unique_ptr<MaskResult> (*result)();
    std::optional<float> fraction;
    std::size_t shapes;
    std::optional<std::string> toast;
  };
  const Case cases[] = {
      {"nothing found", [] { return rects({}); }, std::nullopt, 0, "No private data found"},
      {"found while the model downloads: the note after the shapes",
       [] {
         return rects({{150, 10, 170, 20}});
       },
       0.379f, 1, note + "37%"},
      {"almost downloaded",
       [] {
         return rects({{150, 10, 170, 20}});
       },
       0.9995f, 1, note + "99%"},
      {"nothing found while the model downloads: the note alone", [] { return rects({}); }, 0.5f, 0,
       note + "50%"},
      {"an error", [] { return failure("The text couldn't be read: 0x80070005"); }, 0.5f, 0,
       "The text couldn't be read: 0x80070005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    host.download_fraction = c.fraction;
    const uint64_t run = start_masking();
    editor.on_mask_result(run, c.result());
    EXPECT_EQ(s().busy, PanelItem::none());
    EXPECT_EQ(s().history.shapes.size(), c.shapes);
    EXPECT_EQ(toast(), c.toast);
    EXPECT_TRUE(host.timers.contains(kToastTimer));
  }
}

TEST_F(MaskingTest, AResultAfterEscIsDropped) {
  const uint64_t run = start_masking();
  editor.key_down(kKeyEscape, false);
  ASSERT_FALSE(editor.session);
  editor.on_mask_result(run, rects({{150, 10, 170, 20}}));
  EXPECT_FALSE(editor.session);
}

TEST_F(MaskingTest, TheResultOfAnEarlierRunIsDropped) {
  // Esc during a run, a new capture, a new run: the old rectangles must not land on the new
  // picture, nor end its run.
  const uint64_t old_run = start_masking();
  editor.key_down(kKeyEscape, false);
  open();
  const uint64_t new_run = start_masking();
  ASSERT_NE(old_run, new_run);
  editor.on_mask_result(old_run, rects({{150, 10, 170, 20}}));
  EXPECT_TRUE(s().history.shapes.empty());
  EXPECT_EQ(s().busy, kMask);
  EXPECT_FALSE(s().toast);
  editor.on_mask_result(new_run, rects({{160, 30, 190, 44}}));
  ASSERT_EQ(s().history.shapes.size(), 1u);
  EXPECT_EQ(s().history.shapes[0].bounds(), filled({160, 30, 190, 44}, {}, 4).bounds());
}

TEST_F(MaskingTest, AResultWhileNotMaskingIsDropped) {
  editor.on_mask_result(0, rects({{150, 10, 170, 20}}));
  s().busy = PanelItem::of(PanelItem::Kind::CopyText);  // a reading runs, with run 0
  editor.on_mask_result(0, rects({{150, 10, 170, 20}}));
  EXPECT_TRUE(s().history.shapes.empty());
  EXPECT_EQ(s().busy, PanelItem::of(PanelItem::Kind::CopyText));
  EXPECT_FALSE(s().toast);
}

TEST_F(MaskingTest, AThreadThatCannotStartLeavesTheEditorIdleWithAToast) {
  host.masking_error = Error::os(8, "Not enough memory resources are available.");
  press_ctrl_m();
  ASSERT_TRUE(editor.session);
  EXPECT_EQ(s().busy, PanelItem::none());
  EXPECT_EQ(toast(),
            "The text couldn't be read: Not enough memory resources are available. (os error 8)");
  // Idle again: the next press tries anew.
  host.masking_error.reset();
  start_masking();
}

}  // namespace
}  // namespace tessivo

// Copying and saving the picture through a fake host whose clipboard, dialog, folders and
// files are plain values, and where the recording control panel stands.
#include "editor/ways_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "fake_host.h"
#include "image/png.h"

namespace tessivo {
namespace {

using test::FakeHost;
using Calls = std::vector<std::string>;

constexpr IntRect kSelection{10, 20, 14, 23};
const Error kDenied = Error::os(5, "Access is denied.");
const Error kDiskFull = Error::os(112, "There is not enough space on the disk.");
const Error kClipboardHeld = Error::os(5, "Access is denied.");

class WaysOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.screen = test::fake_screen(400, 300, {{0, 0, 400, 300, 1.0f}}, {});
    host.texts.measure_fails = true;
    save.name = "Screenshot {date}";
  }

  // A session with the selection made, its settings' `save` record as the test set it.
  void open() {
    auto settings = std::make_shared<Settings>(Settings::default_for(0));
    settings->save = save;
    ASSERT_TRUE(editor.freeze_screen(settings));
    editor.session->selection.valid = true;
    editor.session->selection.rect = kSelection;
    host.calls.clear();
  }
  bool is_open() const { return editor.session.has_value(); }
  std::vector<uint8_t> png_of_selection() const { return *encode_png(*editor.render()); }

  Save save;
  FakeHost host;
  Editor editor{host};
};

const std::u16string kDefaultFile =
    u"C:\\Users\\Ann\\Pictures\\Screenshots\\Screenshot 2025-01-31.png";
const std::string kDefaultFileText = to_utf8(kDefaultFile);

// --- Copy ------------------------------------------------------------------------------------

TEST_F(WaysOutTest, CopyPutsThePictureOnTheClipboardAndCloses) {
  open();
  const Image picture = *editor.render();
  editor.copy();
  EXPECT_EQ(host.calls, (Calls{"copy_image_to_clipboard(4x3)", "hide"}));
  ASSERT_EQ(host.clipboard.size(), 1u);
  EXPECT_EQ(host.clipboard[0], picture);
  EXPECT_FALSE(is_open());
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(WaysOutTest, ACopyTheClipboardRefusesBalloonsAndStays) {
  host.clipboard_error = kClipboardHeld;
  open();
  editor.copy();
  EXPECT_EQ(host.errors, (std::vector<std::pair<std::string, std::string>>{
                             {"Couldn't copy", "Access is denied. (os error 5)"}}));
  EXPECT_TRUE(is_open());
  EXPECT_EQ(host.hides, 0);
}

TEST_F(WaysOutTest, WithNothingToRenderCopyAndSaveDoNothing) {
  open();
  editor.session->selection.rect = {10, 20, 10, 40};  // no width
  editor.copy();
  editor.save(false);
  editor.save(true);
  editor.session->selection.valid = false;
  editor.copy();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(is_open());
  editor.close();
  host.calls.clear();
  editor.copy();  // without a session
  editor.save(true);
  EXPECT_TRUE(host.calls.empty());
}

// --- Save: where and whether to ask ----------------------------------------------------------

TEST_F(WaysOutTest, TheDialogIsShownUnlessNeitherTheSettingNorShiftAsks) {
  struct Case {
    bool ask_setting;
    bool shift;
    bool dialog;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                       Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.ask_setting << c.shift);
    save.ask = c.ask_setting;
    save.copy = false;
    host.dialog_answer = u"E:\\chosen.png";
    open();
    editor.save(c.shift);
    if (c.dialog) {
      EXPECT_EQ(host.calls, (Calls{"save_file_dialog(C:\\Users\\Ann\\Pictures\\Screenshots, "
                                   "Screenshot 2025-01-31, png)",
                                   "replace_file(E:\\chosen.png)", "hide"}));
      EXPECT_EQ(host.files.count(u"E:\\chosen.png"), 1u);
    } else {
      EXPECT_EQ(host.calls, (Calls{"create_folders(C:\\Users\\Ann\\Pictures\\Screenshots)",
                                   "create_new_file(" + kDefaultFileText + ")",
                                   "notify_screenshot_saved(" + kDefaultFileText + ")", "hide"}));
    }
    EXPECT_FALSE(is_open());
    host.files.clear();
  }
}

TEST_F(WaysOutTest, ACancelledDialogDoesNothingMore) {
  save.copy = true;
  open();
  editor.save(true);
  EXPECT_EQ(host.calls.size(), 1u);  // only the dialog
  EXPECT_TRUE(host.files.empty());
  EXPECT_TRUE(host.clipboard.empty());
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(is_open());
}

TEST_F(WaysOutTest, TheFolderIsTheSettingTrimmedOrElseTheDefaultOne) {
  struct Case {
    std::string setting;
    std::u16string folder;
  };
  const std::vector<Case> cases = {
      {"  D:\\Shots \t", u"D:\\Shots"},
      {"D:\\Sh ots", u"D:\\Sh ots"},
      {"\xE3\x80\x80"
       "D:\\Fotos\xC2\xA0",
       u"D:\\Fotos"},  // ideographic and no-break spaces
      {"", host.default_folder},
      {" \t ", host.default_folder},
  };
  save.copy = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    save.folder = c.setting;
    host.folders.clear();
    host.saved_notices.clear();
    open();
    editor.save(false);
    EXPECT_EQ(host.folders, std::vector<std::u16string>{c.folder});
    ASSERT_EQ(host.saved_notices.size(), 1u);
    EXPECT_EQ(host.saved_notices[0].first, c.folder + u"\\Screenshot 2025-01-31.png");
    host.files.clear();
  }
}

TEST_F(WaysOutTest, AFolderThatCannotBeMadeBalloonsWithTheFolderAndStays) {
  save.folder = "D:\\Shots";
  host.folder_error = kDenied;
  open();
  editor.save(false);
  EXPECT_EQ(host.errors, (std::vector<std::pair<std::string, std::string>>{
                             {"Couldn't save", "D:\\Shots: Access is denied. (os error 5)"}}));
  EXPECT_EQ(host.calls, (Calls{"create_folders(D:\\Shots)"}));
  EXPECT_TRUE(is_open());
}

TEST_F(WaysOutTest, AFailedWriteBalloonsWithThePathAndStays) {
  for (const bool ask : {false, true}) {
    SCOPED_TRACE(ask);
    host.errors.clear();
    host.write_error = kDiskFull;
    host.dialog_answer = u"E:\\chosen.png";
    save.copy = true;
    open();
    editor.save(ask);
    const std::string path = ask ? "E:\\chosen.png" : kDefaultFileText;
    EXPECT_EQ(
        host.errors,
        (std::vector<std::pair<std::string, std::string>>{
            {"Couldn't save", path + ": There is not enough space on the disk. (os error 112)"}}));
    EXPECT_TRUE(host.clipboard.empty());
    EXPECT_TRUE(host.saved_notices.empty());
    EXPECT_TRUE(is_open());
    editor.close();
  }
}

// --- Save: what follows a written file -------------------------------------------------------

TEST_F(WaysOutTest, TheFileHoldsThePngOfThePicture) {
  open();
  const std::vector<uint8_t> expected = png_of_selection();
  editor.save(false);
  ASSERT_EQ(host.files.count(kDefaultFile), 1u);
  EXPECT_EQ(host.files[kDefaultFile], expected);
}

TEST_F(WaysOutTest, TheCopySettingDecidesTheNotice) {
  struct Case {
    bool copy;
    bool clipboard_fails;
    std::vector<std::pair<std::u16string, bool>> notices;
    std::vector<std::pair<std::string, std::string>> errors;
    size_t copied;
  };
  const std::vector<Case> cases = {
      {false, false, {{kDefaultFile, false}}, {}, 0},  // "Screenshot saved"
      {true, false, {{kDefaultFile, true}}, {}, 1},    // "Screenshot saved and copied"
      {true, true, {}, {{"Couldn't copy", "Access is denied. (os error 5)"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.copy << c.clipboard_fails);
    save.copy = c.copy;
    host.clipboard_error = c.clipboard_fails ? std::optional(kClipboardHeld) : std::nullopt;
    host.files.clear();
    host.clipboard.clear();
    host.saved_notices.clear();
    host.errors.clear();
    open();
    const Image picture = *editor.render();
    editor.save(false);
    EXPECT_EQ(host.files.count(kDefaultFile), 1u);
    EXPECT_EQ(host.saved_notices, c.notices);
    EXPECT_EQ(host.errors, c.errors);
    ASSERT_EQ(host.clipboard.size(), c.copied);
    if (c.copied) {
      EXPECT_EQ(host.clipboard[0], picture);
    }
    EXPECT_FALSE(is_open());  // closed after every successful write
    EXPECT_EQ(host.calls.back(), "hide");
  }
}

TEST_F(WaysOutTest, AfterTheDialogNoNoticeFollowsEvenWithTheCopy) {
  save.copy = true;
  host.dialog_answer = u"E:\\chosen.png";
  open();
  editor.save(true);
  EXPECT_EQ(host.clipboard.size(), 1u);
  EXPECT_TRUE(host.saved_notices.empty());
  EXPECT_TRUE(host.errors.empty());
  EXPECT_FALSE(is_open());
}

// --- Save: names ---------------------------------------------------------------------------

TEST_F(WaysOutTest, SavingTwiceOnOneDayNumbersTheSecondFile) {
  save.folder = "D:\\Shots";
  save.copy = false;
  for (int i = 0; i < 2; ++i) {
    open();
    editor.save(false);
  }
  ASSERT_EQ(host.saved_notices.size(), 2u);
  EXPECT_EQ(host.saved_notices[0].first, u"D:\\Shots\\Screenshot 2025-01-31.png");
  EXPECT_EQ(host.saved_notices[1].first, u"D:\\Shots\\Screenshot 2025-01-31 (2).png");
  EXPECT_EQ(host.files.size(), 2u);
}

TEST_F(WaysOutTest, ANameTakenBeforeTheCreationMovesOnAndLeavesTheOtherFile) {
  save.folder = "D:\\Shots";
  save.copy = false;
  host.names_taken_meanwhile = 2;
  open();
  const std::vector<uint8_t> expected = png_of_selection();
  editor.save(false);
  const std::vector<uint8_t> other{'o', 't', 'h', 'e', 'r'};
  EXPECT_EQ(host.files[u"D:\\Shots\\Screenshot 2025-01-31.png"], other);
  EXPECT_EQ(host.files[u"D:\\Shots\\Screenshot 2025-01-31 (2).png"], other);
  EXPECT_EQ(host.files[u"D:\\Shots\\Screenshot 2025-01-31 (3).png"], expected);
  ASSERT_EQ(host.saved_notices.size(), 1u);
  EXPECT_EQ(host.saved_notices[0].first, u"D:\\Shots\\Screenshot 2025-01-31 (3).png");
  EXPECT_FALSE(is_open());
}

TEST_F(WaysOutTest, NamesTakenAgainAndAgainEndInAnErrorAfterAHundredRetries) {
  save.folder = "D:\\Shots";
  host.names_taken_meanwhile = 1000;
  open();
  editor.save(false);
  size_t creations = 0;
  for (const std::string& call : host.calls) creations += call.starts_with("create_new_file(");
  EXPECT_EQ(creations, 101u);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].first, "Couldn't save");
  EXPECT_EQ(host.errors[0].second,
            "D:\\Shots\\Screenshot 2025-01-31 (101).png: The file exists. (os error 80)");
  EXPECT_TRUE(is_open());
}

TEST_F(WaysOutTest, AnUnpairedSurrogateReachesTheFilesAsItIsAndShowsAsAReplacement) {
  host.default_folder = u"C:\\Shots\xD800";
  host.write_error = kDiskFull;
  save.copy = false;
  open();
  editor.save(false);
  EXPECT_EQ(host.folders, std::vector<std::u16string>{host.default_folder});
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].second,
            "C:\\Shots\xEF\xBF\xBD\\Screenshot 2025-01-31.png: There is not enough space on the "
            "disk. (os error 112)");

  host.write_error.reset();
  editor.save(false);
  const std::u16string file = u"C:\\Shots\xD800\\Screenshot 2025-01-31.png";
  EXPECT_EQ(host.files.count(file), 1u);
  ASSERT_EQ(host.saved_notices.size(), 1u);
  EXPECT_EQ(host.saved_notices[0].first, file);
}

// --- Where the recording control panel stands ----------------------------------------------

TEST(RecordingPanelPosition, CentredOnTheButtonFlushWithTheQueriesPanelInsideTheMonitor) {
  constexpr IntRect kMonitor{0, 0, 1000, 800};
  // A Record button 31 x 31 px in a queries panel of 40 px across.
  struct Case {
    const char* what;
    IntRect button;
    IntRect panel;
    Side side;
    IntRect monitor;
    int32_t w, h;
    IntPoint at;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"below", {300, 600, 331, 631}, {200, 596, 500, 636}, Side::bottom, kMonitor, 101, 20,
       {315 - 50, 596}},
      {"above", {300, 100, 331, 131}, {200, 96, 500, 136}, Side::top, kMonitor, 101, 20,
       {265, 136 - 20}},
      {"left", {100, 300, 131, 331}, {96, 200, 136, 500}, Side::left, kMonitor, 101, 21,
       {136 - 101, 315 - 10}},
      {"right", {800, 300, 831, 331}, {796, 200, 836, 500}, Side::right, kMonitor, 101, 21,
       {796, 305}},
      {"right edge", {960, 600, 991, 631}, {700, 596, 1000, 636}, Side::bottom, kMonitor, 101, 20,
       {1000 - 101, 596}},
      {"bottom edge", {960, 780, 991, 811}, {956, 700, 996, 820}, Side::right, kMonitor, 40, 40,
       {956, 800 - 40}},
      {"left edge", {0, 300, 31, 331}, {0, 296, 300, 336}, Side::bottom, kMonitor, 101, 20,
       {0, 296}},
      {"larger than the monitor", {300, 600, 331, 631}, {200, 596, 500, 636}, Side::bottom,
       {-50, -20, 50, 20}, 300, 60, {-50, -20}},
      {"another monitor", {2300, 600, 2331, 631}, {2200, 596, 2500, 636}, Side::bottom,
       {2000, 0, 2330, 700}, 101, 20, {2330 - 101, 596}},
      {"odd halves", {-11, 0, 0, 11}, {-20, -5, 0, 20}, Side::right, {-100, -100, 100, 100}, 3, 5,
       {-20, 5 - 2}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(recording_panel_position(c.button, c.panel, c.side, c.monitor, c.w, c.h), c.at)
        << c.what;
  }
}

}  // namespace
}  // namespace tessivo

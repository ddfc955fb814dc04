// Notices: the error-stream line, the remembered file of a "saved" balloon and the folder a
// click on it opens.
// ctest: desktop
#include "win/app/notices.h"

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <gtest/gtest.h>

#include "../support/test_support.h"
#include "shell_fixtures.h"
#include "win/base/text.h"
#include "win/shell/open.h"
#include "win/tray/tray_icon.h"

namespace tessivo::win {
namespace {

using test::error_stream_of;

// Stands in for Explorer: records the file of the item it was asked to show.
std::wstring shown_in_folder;
HRESULT record_folder_request(PCIDLIST_ABSOLUTE item) {
  wchar_t path[MAX_PATH] = L"";
  SHGetPathFromIDListW(item, path);
  shown_in_folder = path;
  return S_OK;
}
HRESULT refuse_folder_request(PCIDLIST_ABSOLUTE) { return E_FAIL; }

class Notices : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = set_folder_opener(record_folder_request); }
  void TearDown() override {
    set_folder_opener(previous_);
    set_balloon_action(std::nullopt);
    (void)take_tray_icon();
  }
  FolderOpener previous_ = nullptr;
};

TEST_F(Notices, EachWritesItsLineWhole) {
  const std::string long_title(70, 'T');
  const std::string out = error_stream_of([&] {
    notify_error("The settings have a mistake", "Line 3: bad value.");
    notify_info(long_title, "\xC3\xA9t\xC3\xA9");
    print_error_line("Only printed");
  });
  EXPECT_EQ(out, "The settings have a mistake: Line 3: bad value.\n" + long_title +
                     ": \xC3\xA9t\xC3\xA9\nOnly printed\n");
}

TEST_F(Notices, SavedNoticesRememberTheFileUntilTheNextNotice) {
  const std::filesystem::path file = test::windows_path(test::fresh_dir()) / L"shot \u00E9.png";
  test::write_file(file, "png");
  std::string out = error_stream_of([&] { notify_screenshot_saved(file, true); });
  EXPECT_EQ(out, "Screenshot saved and copied: " + narrow(file.native()) + "\n");
  ASSERT_EQ(balloon_click_path(), file);
  EXPECT_EQ(balloon_click_path(), file);  // a click does not forget it

  // The click on the balloon: Explorer is asked for the remembered file.
  shown_in_folder.clear();
  ASSERT_TRUE(open_folder_and_select(*balloon_click_path()));
  EXPECT_EQ(shown_in_folder, file.native());

  out = error_stream_of([&] { notify_recording_saved(file, false); });
  EXPECT_EQ(out, "Recording saved: " + narrow(file.native()) + "\n");
  EXPECT_EQ(balloon_click_path(), file);

  error_stream_of([] { notify_error("Couldn't copy", "The clipboard is busy."); });
  EXPECT_EQ(balloon_click_path(), std::nullopt);
  notify_screenshot_saved(file, false);
  error_stream_of([] { notify_info("Tessivo is updated", "Version 1.2.3 is installed."); });
  EXPECT_EQ(balloon_click_path(), std::nullopt);
}

TEST_F(Notices, AFolderThatDoesNotOpenGivesTheTextWithThePath) {
  const std::filesystem::path file = test::windows_path(test::fresh_dir()) / L"a.png";
  test::write_file(file, "png");
  set_folder_opener(refuse_folder_request);
  const auto refused = open_folder_and_select(file);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Windows couldn't open " + narrow(file.native()) + ".");
}

TEST_F(Notices, ABalloonWithoutIconIsDroppedButItsLineIsWritten) {
  ASSERT_FALSE(tray_icon_cell().has_value());
  EXPECT_EQ(error_stream_of([] { notify_error("Title", "Text"); }), "Title: Text\n");
}

}  // namespace
}  // namespace tessivo::win

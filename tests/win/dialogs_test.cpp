// The save and folder dialogs, answered by a helper thread as a user would.
// ctest: desktop
#include "win/shell/dialogs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "../support/test_support.h"
#include "shell_fixtures.h"
#include "win/base/text.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The text of the dialog's file-name box.
std::wstring file_name_box(HWND dialog) {
  wchar_t text[2048] = L"";
  for (const int id : {0x47C /*cmb13*/, 0x480 /*edt1*/}) {
    if (HWND box = GetDlgItem(dialog, id)) {
      SendMessageW(box, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text));
      if (text[0]) break;
    }
  }
  return text;
}

TEST(SaveFileDialog, SuggestsTheNameAndAppendsTheExtension) {
  const fs::path folder = test::windows_path(test::fresh_dir());
  std::wstring suggested;
  std::thread helper([&] {
    const HWND dialog = test::wait_for_dialog();
    if (!dialog) return;
    test::wait_until([&] { return !(suggested = file_name_box(dialog)).empty(); }, 5s);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  const auto chosen = save_file_dialog(nullptr, folder, "Screenshot 2024-03-07", "png");
  helper.join();
  EXPECT_EQ(suggested, L"Screenshot 2024-03-07");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, folder / L"Screenshot 2024-03-07.png");
}

TEST(SaveFileDialog, CancellingGivesNothingAndLongNamesAreCut) {
  const fs::path folder = test::windows_path(test::fresh_dir());
  std::wstring suggested;
  std::thread helper([&] {
    const HWND dialog = test::wait_for_dialog();
    if (!dialog) return;
    test::wait_until([&] { return !(suggested = file_name_box(dialog)).empty(); }, 5s);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  const auto chosen = save_file_dialog(nullptr, folder, std::string(1500, 'n'), "gif");
  helper.join();
  EXPECT_EQ(chosen, std::nullopt);
  EXPECT_EQ(suggested, std::wstring(1023, L'n'));
}

TEST(PickFolder, GivesTheFolderTheUserChose) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const fs::path start = test::windows_path(test::fresh_dir());
  const fs::path folder = start / L"chosen \u00E9";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::thread helper([&] {
    const HWND dialog = test::wait_for_dialog();
    if (!dialog) return;
    test::wait_until([&] { return GetDlgItem(dialog, 0x480 /*edt1*/) != nullptr; }, 5s);
    SendMessageW(GetDlgItem(dialog, 0x480), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(folder.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // Never leave the test hanging on a dialog that stayed.
    if (!test::wait_until([&] { return !IsWindow(dialog); }, 10s)) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  });
  const auto chosen = pick_folder(nullptr, narrow(start.native()));
  helper.join();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, folder);
  CoUninitialize();
}

}  // namespace
}  // namespace tessivo::win

// The notification-area icon, its balloons and its menu under the real shell.
// ctest: desktop
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "notice/balloon.h"
#include "shell_fixtures.h"
#include "text/text.h"
#include "win/app/notices.h"
#include "win/base/text.h"
#include "win/tray/tray_icon.h"
#include "win/tray/tray_menu.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;
using test::HiddenWindow;
using test::shell_has_icon;

SIZE icon_size(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return {bitmap.bmWidth, bitmap.bmHeight};
}

TEST(TrayIcon, IsAddedRemovedAndAddedAgain) {
  HiddenWindow window;
  auto tray = add_tray_icon(window.get());
  ASSERT_TRUE(tray) << tray.error().text();
  EXPECT_TRUE(tray->small_icon);
  ASSERT_TRUE(tray->large_icon);
  EXPECT_TRUE(shell_has_icon(window.get()));

  tray->remove();
  EXPECT_FALSE(shell_has_icon(window.get()));
  EXPECT_FALSE(tray->small_icon);

  auto again = add_tray_icon(window.get());
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_TRUE(shell_has_icon(window.get()));
  // Dropping the value takes the icon away too.
  { const TrayIcon dropped = std::move(*again); }
  EXPECT_FALSE(shell_has_icon(window.get()));
}

TEST(TrayIcon, TheStoredIconComesBackAfterTheTaskbarIsRecreated) {
  HiddenWindow window;
  auto tray = add_tray_icon(window.get());
  ASSERT_TRUE(tray) << tray.error().text();
  set_tray_icon(std::move(*tray));
  // As when Explorer restarts: the shell forgets the icon.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window.get();
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  add_tray_icon_again();
  EXPECT_TRUE(shell_has_icon(window.get()));

  // Storing another icon removes the first; taking it leaves the cell empty.
  HiddenWindow other;
  auto second = add_tray_icon(other.get());
  ASSERT_TRUE(second);
  set_tray_icon(std::move(*second));
  EXPECT_FALSE(shell_has_icon(window.get()));
  auto taken = take_tray_icon();
  ASSERT_TRUE(taken);
  EXPECT_FALSE(tray_icon_cell().has_value());
  taken->remove();
  EXPECT_FALSE(shell_has_icon(other.get()));
}

TEST(ProgramIcon, HasAtLeastSixteenPixelsAndStraightAlpha) {
  for (const auto& [asked, made] : {std::pair{8, 16}, {16, 16}, {32, 32}, {48, 48}}) {
    auto icon = create_program_icon(asked);
    ASSERT_TRUE(icon) << icon.error().text();
    const SIZE size = icon_size(icon->get());
    EXPECT_EQ(size.cx, made);
    EXPECT_EQ(size.cy, made);
  }
  auto icon = create_program_icon(32);
  ASSERT_TRUE(icon);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon->get(), &info));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 32;
  bi.bmiHeader.biHeight = -32;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(32 * 32);
  const HDC dc = GetDC(nullptr);
  ASSERT_EQ(GetDIBits(dc, info.hbmColor, 0, 32, pixels.data(), &bi, DIB_RGB_COLORS), 32);
  ReleaseDC(nullptr, dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(pixels[16 * 32 + 16], 0xFF2F6FEBu);  // the accent colour, opaque
  EXPECT_EQ(pixels[0] >> 24, 0u);                // a transparent corner
}

TEST(ProgramIcon, PixelsThatDoNotFillTheSquareMakeNoIcon) {
  const IconPixels short_of_pixels{16, std::vector<std::uint8_t>(16 * 15 * 4, 255)};
  const auto icon = icon_from_pixels(short_of_pixels);
  ASSERT_FALSE(icon);
  EXPECT_EQ(icon.error().text(), "Couldn't draw the icon.");
  EXPECT_FALSE(icon_from_pixels(IconPixels{}));
}

TEST(ProgramIcon, WindowsGetASmallAndABigIcon) {
  HiddenWindow window;
  const std::vector<UniqueIcon> icons = set_window_icons(window.get());
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window.get(), WM_GETICON, ICON_SMALL, 0)),
            icons[0].get());
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window.get(), WM_GETICON, ICON_BIG, 0)),
            icons[1].get());
}

// The balloon windows the shell shows now, with their texts.
std::vector<std::pair<HWND, std::wstring>> visible_balloons() {
  std::vector<std::pair<HWND, std::wstring>> found;
  EnumWindows(
      [](HWND h, LPARAM out) -> BOOL {
        wchar_t name[64] = L"";
        GetClassNameW(h, name, 64);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (std::wstring_view(name) == L"tooltips_class32" && IsWindowVisible(h) &&
            pid != GetCurrentProcessId() && (GetWindowLongW(h, GWL_STYLE) & 0x40 /*TTS_BALLOON*/)) {
          wchar_t text[512] = L"";
          DWORD_PTR copied = 0;
          SendMessageTimeoutW(h, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                              1000, &copied);
          reinterpret_cast<std::vector<std::pair<HWND, std::wstring>>*>(out)->emplace_back(h, text);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST(Balloon, ShowsAtTheIconWithItsTextCut) {
  HiddenWindow window;
  auto tray = add_tray_icon(window.get());
  ASSERT_TRUE(tray) << tray.error().text();
  set_tray_icon(std::move(*tray));
  const std::string text = "Balloon " + std::string(300, 'x');
  notify_info("Tessivo test", text);
  std::wstring seen;
  const bool shown = test::wait_until(
      [&] {
        for (const auto& [h, t] : visible_balloons()) {
          if (t.starts_with(L"Balloon ")) seen = t;
        }
        return !seen.empty();
      },
      15s);
  (void)take_tray_icon();
  ASSERT_TRUE(shown) << "no balloon appeared";
  EXPECT_EQ(seen, wide(text.substr(0, kBalloonTextCapacity - 1)));
}

TEST(Balloon, WithoutAnIconNothingIsShown) {
  ASSERT_FALSE(tray_icon_cell().has_value());
  show_tray_balloon("Nobody", "sees this", true);  // returns quietly
  test::pump_messages(200ms);
  for (const auto& [h, t] : visible_balloons()) EXPECT_NE(t, L"sees this");
}

// The open menu of this process, found from another thread.
HWND wait_for_menu() {
  HWND menu = nullptr;
  test::wait_until(
      [&] {
        menu = FindWindowW(L"#32768", nullptr);
        DWORD pid = 0;
        if (menu) GetWindowThreadProcessId(menu, &pid);
        return menu && IsWindowVisible(menu) && pid == GetCurrentProcessId();
      },
      10s);
  return menu;
}

struct MenuSeen {
  std::vector<std::wstring> items;  // "-" for a separator
  LONG ex_style = 0;
};

// Opens the menu; a helper thread reads it and then presses `keys` into it.
TrayMenuCommand open_menu(std::optional<std::string_view> update, std::vector<WPARAM> keys,
                          MenuSeen& seen) {
  HiddenWindow window;
  std::thread helper([&] {
    const HWND menu = wait_for_menu();
    if (!menu) return;
    seen.ex_style = GetWindowLongW(menu, GWL_EXSTYLE);
    const auto handle = reinterpret_cast<HMENU>(SendMessageW(menu, 0x01E1 /*MN_GETHMENU*/, 0, 0));
    for (int i = 0; i < GetMenuItemCount(handle); ++i) {
      wchar_t text[256] = L"";
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_STRING;
      info.dwTypeData = text;
      info.cch = 256;
      GetMenuItemInfoW(handle, i, TRUE, &info);
      seen.items.push_back((info.fType & MFT_SEPARATOR) ? L"-" : text);
    }
    // The menu's own loop reads the keys from the thread's queue.
    for (const WPARAM key : keys) PostMessageW(window.get(), WM_KEYDOWN, key, 0);
  });
  const TrayMenuCommand command = show_tray_menu(window.get(), "Ctrl+Shift+S", update);
  helper.join();
  return command;
}

TEST(TrayMenu, EscapeClosesItWithoutACommand) {
  MenuSeen seen;
  EXPECT_EQ(open_menu(std::nullopt, {VK_ESCAPE}, seen), TrayMenuCommand::None);
  const std::vector<std::wstring> expected = {L"Take a screenshot\tCtrl+Shift+S\u200E",
                                              L"Settings",
                                              L"How to use",
                                              L"-",
                                              L"Support Tessivo",
                                              L"Exit"};
  EXPECT_EQ(seen.items, expected);
  EXPECT_FALSE(seen.ex_style & WS_EX_LAYOUTRTL);
}

TEST(TrayMenu, TheUpdateItemAppearsWithATextAndKeysChooseItems) {
  MenuSeen seen;
  // Up from nothing selected lands on the last item.
  EXPECT_EQ(open_menu(std::string_view("Update to 2.0"), {VK_UP, VK_RETURN}, seen),
            TrayMenuCommand::Exit);
  ASSERT_EQ(seen.items.size(), 7u);
  EXPECT_EQ(seen.items[3], L"Update to 2.0");
  EXPECT_EQ(seen.items[4], L"-");
  MenuSeen second;
  EXPECT_EQ(open_menu(std::nullopt, {VK_DOWN, VK_DOWN, VK_RETURN}, second),
            TrayMenuCommand::Settings);
}

TEST(TrayMenu, OpensMirroredInRightToLeftLanguages) {
  for (const char* code : {"ar", "fa", "he", "ur", "de"}) {
    const Language before = current_language.load();
    current_language = *find_language(code);
    MenuSeen seen;
    EXPECT_EQ(open_menu(std::nullopt, {VK_ESCAPE}, seen), TrayMenuCommand::None);
    current_language = before;
    EXPECT_EQ((seen.ex_style & WS_EX_LAYOUTRTL) != 0, std::string_view(code) != "de") << code;
  }
}

TEST(TrayMenu, WithoutTheThemeExportsMenusKeepTheSystemLook) {
  // Wine's uxtheme has no ordinals 135 and 136: the lookup finds neither, the menu still
  // opens and closes.
  const MenuTheme& theme = dark_menu_theme();
  EXPECT_FALSE(theme.available());
  EXPECT_EQ(&dark_menu_theme(), &theme);
  MenuSeen seen;
  EXPECT_EQ(open_menu(std::nullopt, {VK_ESCAPE}, seen), TrayMenuCommand::None);
}

TEST(TrayMenu, DarknessFollowsTheSystemColourMode) {
  const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  DWORD old = 0, size = sizeof old;
  const bool had = RegGetValueW(HKEY_CURRENT_USER, key, L"SystemUsesLightTheme", RRF_RT_REG_DWORD,
                                nullptr, &old, &size) == ERROR_SUCCESS;
  auto set = [&](DWORD v) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"SystemUsesLightTheme", REG_DWORD, &v, sizeof v);
  };
  set(0);
  EXPECT_TRUE(menus_should_be_dark());
  set(1);
  EXPECT_FALSE(menus_should_be_dark());
  RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"SystemUsesLightTheme");
  EXPECT_FALSE(menus_should_be_dark());
  const wchar_t text[] = L"0";
  RegSetKeyValueW(HKEY_CURRENT_USER, key, L"SystemUsesLightTheme", REG_SZ, text, sizeof text);
  EXPECT_FALSE(menus_should_be_dark());  // not a REG_DWORD: not read
  if (had) {
    set(old);
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"SystemUsesLightTheme");
  }
}

}  // namespace
}  // namespace tessivo::win

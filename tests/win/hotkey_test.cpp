// ctest: desktop
// The capture hotkey on real windows: registration as hotkey 1, WM_HOTKEY from keys pressed
// with SendInput, the test of a combination, the key left of 1 following the layout, and the
// layout timer.
#include "win/hotkey/hotkey.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "../support/win_screen.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

constexpr UINT ctrl = MOD_CONTROL | MOD_NOREPEAT;

struct FakeLayouts : KeyboardLayouts {
  std::uint16_t foreground = VK_OEM_3;
  std::vector<std::uint16_t> installed{VK_OEM_3};
  std::uint16_t foreground_key() override { return foreground; }
  std::vector<std::uint16_t> installed_keys() override { return installed; }
};

UniqueWindow hidden_window() {
  return UniqueWindow(CreateWindowExW(0, L"STATIC", L"hotkey test", WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr));
}

// Pumps this thread's messages for up to `ms`; true as soon as one matches.
bool wait_for(const std::function<bool(const MSG&)>& match, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (true) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (match(msg)) return true;
      DispatchMessageW(&msg);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

// Presses the keys in order and lets them go in reverse, in one SendInput.
void press(std::initializer_list<WORD> keys) { ASSERT_TRUE(test::send_chord(keys)); }

class CaptureHotkey : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_);
    ASSERT_TRUE(other_);
  }
  void TearDown() override { unregister_hotkey(window()); }

  HWND window() const { return window_.get(); }
  // Whether another program could take the combination now; it lets go again at once.
  bool free_for_others(UINT modifiers, UINT vk) {
    if (!RegisterHotKey(other_.get(), 7, modifiers, vk)) return false;
    UnregisterHotKey(other_.get(), 7);
    return true;
  }
  RegisteredHotkey registered() {
    auto borrow = registered_hotkey_cell().borrow();
    EXPECT_TRUE(borrow.has_value());
    return borrow ? **borrow : RegisteredHotkey{};
  }
  bool hotkey_arrives(UINT vk, UINT modifiers) {
    MSG got{};
    const bool arrived = wait_for(
        [&](const MSG& m) {
          got = m;
          return m.message == WM_HOTKEY && m.hwnd == window();
        },
        3000);
    if (!arrived) return false;
    EXPECT_EQ(got.wParam, WPARAM(capture_hotkey_id));
    EXPECT_EQ(LOWORD(got.lParam), modifiers);
    EXPECT_EQ(HIWORD(got.lParam), vk);
    return true;
  }
  bool layout_timer_fires(DWORD ms) {
    return wait_for(
        [&](const MSG& m) {
          return m.message == WM_TIMER && m.hwnd == window() && m.wParam == layout_timer_id;
        },
        ms);
  }

  UniqueWindow window_ = hidden_window();
  UniqueWindow other_ = hidden_window();
};

TEST_F(CaptureHotkey, RegistrationHoldsTheCombinationUntilUnregistered) {
  const Hotkey hotkey = *parse_hotkey("Ctrl+Shift+F9");
  ASSERT_TRUE(register_hotkey(window(), hotkey));
  EXPECT_EQ(registered().hotkey, hotkey);
  EXPECT_EQ(registered().vk, VK_F9);
  EXPECT_FALSE(free_for_others(MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_F9));

  EXPECT_TRUE(unregister_hotkey(window()));
  EXPECT_FALSE(registered_hotkey_cell().has_value());
  EXPECT_TRUE(free_for_others(MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_F9));
  EXPECT_FALSE(unregister_hotkey(window()));
}

TEST_F(CaptureHotkey, TakenCombinationIsRefused) {
  ASSERT_TRUE(RegisterHotKey(other_.get(), 1, ctrl, VK_F11));
  EXPECT_FALSE(register_hotkey(window(), *parse_hotkey("Ctrl+F11")));
  EXPECT_FALSE(registered_hotkey_cell().has_value());
  UnregisterHotKey(other_.get(), 1);
}

TEST_F(CaptureHotkey, PressedKeysArriveAsHotkey1) {
  ASSERT_TRUE(register_hotkey(window(), *parse_hotkey("Ctrl+Shift+F9")));
  press({VK_CONTROL, VK_SHIFT, VK_F9});
  EXPECT_TRUE(hotkey_arrives(VK_F9, MOD_CONTROL | MOD_SHIFT));
}

TEST_F(CaptureHotkey, KeyLeftOf1IsRegisteredAtTheForegroundLayoutsKey) {
  // Wine's one layout is US English: the key left of 1 is VK_OEM_3.
  ASSERT_TRUE(register_hotkey(window(), *parse_hotkey("Ctrl+~")));
  EXPECT_EQ(registered().vk, VK_OEM_3);
  EXPECT_FALSE(registered().layout_timer);  // one layout never disagrees
  press({VK_CONTROL, VK_OEM_3});
  EXPECT_TRUE(hotkey_arrives(VK_OEM_3, MOD_CONTROL));
}

TEST_F(CaptureHotkey, TestHotkeyLeavesNothingRegistered) {
  const Hotkey hotkey = *parse_hotkey("Ctrl+Shift+F10");
  const UINT modifiers = MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT;
  EXPECT_TRUE(test_hotkey(window(), hotkey));
  EXPECT_TRUE(free_for_others(modifiers, VK_F10));

  ASSERT_TRUE(RegisterHotKey(other_.get(), 1, modifiers, VK_F10));
  EXPECT_FALSE(test_hotkey(window(), hotkey));
  UnregisterHotKey(other_.get(), 1);

  ASSERT_TRUE(register_hotkey(window(), hotkey));
  EXPECT_FALSE(test_hotkey(window(), hotkey));       // the program's own hotkey is taken too
  EXPECT_FALSE(free_for_others(modifiers, VK_F10));  // and stays registered
}

TEST_F(CaptureHotkey, RegistrationFollowsTheLayoutAndKeepsTheOldKeyWhenRefused) {
  FakeLayouts layouts;
  ASSERT_TRUE(register_hotkey(window(), *parse_hotkey("Ctrl+~"), layouts));
  EXPECT_FALSE(free_for_others(ctrl, VK_OEM_3));

  layouts.foreground = VK_OEM_5;
  follow_keyboard_layout(window(), layouts);
  EXPECT_EQ(registered().vk, VK_OEM_5);
  EXPECT_FALSE(free_for_others(ctrl, VK_OEM_5));
  ASSERT_TRUE(RegisterHotKey(other_.get(), 1, ctrl, VK_OEM_3));  // free now: another takes it

  layouts.foreground = VK_OEM_3;
  follow_keyboard_layout(window(), layouts);
  EXPECT_TRUE(registered().failed);
  EXPECT_EQ(registered().failed_vk, VK_OEM_3);
  EXPECT_EQ(registered().vk, VK_OEM_5);
  EXPECT_FALSE(free_for_others(ctrl, VK_OEM_5));  // the previous key is registered again
  UnregisterHotKey(other_.get(), 1);
}

TEST_F(CaptureHotkey, LayoutTimerRunsWhileLayoutsDisagreeAndStopsWithTheHotkey) {
  FakeLayouts layouts;
  layouts.installed = {VK_OEM_3, VK_OEM_5};
  ASSERT_TRUE(register_hotkey(window(), *parse_hotkey("Ctrl+~"), layouts));
  EXPECT_TRUE(registered().layout_timer);
  EXPECT_TRUE(layout_timer_fires(2000));

  EXPECT_TRUE(unregister_hotkey(window()));
  EXPECT_FALSE(KillTimer(window(), layout_timer_id)) << "the timer was still set";
  EXPECT_FALSE(layout_timer_fires(600));

  // An ordinary hotkey never starts it.
  ASSERT_TRUE(register_hotkey(window(), *parse_hotkey("Ctrl+Shift+F9"), layouts));
  EXPECT_FALSE(KillTimer(window(), layout_timer_id));
}

TEST(KeyLeftOf1, LabelAndLayoutKeyOfWinesLayout) {
  EXPECT_EQ(layout_key_of(GetKeyboardLayout(0)), VK_OEM_3);
  EXPECT_EQ(key_left_of_1_label(0), "~");
  // No German layout is installed: the first layout stands in.
  EXPECT_EQ(key_left_of_1_label(*find_language("de")), "~");
}

}  // namespace
}  // namespace tessivo::win

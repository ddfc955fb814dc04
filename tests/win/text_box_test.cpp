// ctest: desktop
// The text tool on the real overlay under Wine, driven in this process through SendInput: the
// typed label on the screen is the real renderer's mask in the text colour, the overlay has an
// input method context with its composition window at the caret only while a text box is
// open, and Ctrl+V takes the real clipboard's text.
#include <gtest/gtest.h>
#include <imm.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "../support/win_screen.h"
#include "win/base/text.h"
#include "win/gdi/gdi.h"
#include "win/overlay/overlay.h"

namespace tessivo::win {
namespace {

using namespace test;
using namespace std::chrono_literals;

constexpr RECT kPattern{500, 250, 1100, 650};
constexpr COLORREF kRed = RGB(0xE5, 0x39, 0x35);
// At 96 dpi and width 4 a label is 20 px high, its mask's margin 6 px.
constexpr int32_t kPixels = 20;
constexpr int32_t kMargin = 6;

HWND overlay_window() { return FindWindowW(L"Tessivo.overlay", nullptr); }

// The overlay's input method context and where its composition window stands; nothing while
// it has none.
std::optional<POINT> composition_point() {
  const HWND overlay = overlay_window();
  const HIMC context = ImmGetContext(overlay);
  if (!context) return std::nullopt;
  COMPOSITIONFORM form{};
  const BOOL read = ImmGetCompositionWindow(context, &form);
  ImmReleaseContext(overlay, context);
  if (!read) return POINT{-1, -1};
  return form.ptCurrentPos;
}

bool put_text(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (block) {
    std::memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

// How many of the mask's fully covered pixels the screen shows in the text colour, with the
// mask's top-left corner at (x, y), and how many there are.
std::pair<int, int> label_pixels(const ScreenImage& shot, const TextMask& mask, int32_t x,
                                 int32_t y) {
  int shown = 0, full = 0;
  for (int32_t my = 0; my < mask.height; ++my) {
    for (int32_t mx = 0; mx < mask.width; ++mx) {
      if (mask.coverage[std::size_t(my) * mask.width + mx] != 255) continue;
      ++full;
      if (shot.at(x + mx, y + my) == kRed) ++shown;
    }
  }
  return {shown, full};
}

class TextBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool created = create_overlay_window(GetModuleHandleW(nullptr)).has_value();
    ASSERT_TRUE(created);
  }
  void SetUp() override {
    pattern = make_pattern_window(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPattern);
    ASSERT_TRUE(pattern);
    SetCursorPos(100, 100);
    const ScreenImage before =
        screen_when([](const ScreenImage& s) { return shows_stripes(s, kPattern, kStripes); }, 10s);
    ASSERT_TRUE(shows_stripes(before, kPattern, kStripes));
    start_capture();
    ASSERT_TRUE(IsWindowVisible(overlay_window()));
    drag({kPattern.left + 20, kPattern.top + 20}, {800, 400},
         {kPattern.right - 20, kPattern.bottom - 20});
    send_key('N');
  }
  void TearDown() override {
    if (IsWindowVisible(overlay_window())) send_key(VK_ESCAPE);
    if (IsWindowVisible(overlay_window())) send_key(VK_ESCAPE);
    for (int i = 0; i < 100 && IsWindowVisible(overlay_window()); ++i) pump_for(50ms);
  }

  UniqueWindow pattern;
};

TEST_F(TextBoxTest, ATypedLabelIsTheRenderersMaskAndTheInputMethodFollowsTheCaret) {
  EXPECT_FALSE(composition_point());  // no context before a text box opens
  const POINT anchor{600, 320};
  click_at(anchor);
  ASSERT_TRUE(composition_point());
  EXPECT_EQ(composition_point()->x, anchor.x);
  EXPECT_EQ(composition_point()->y, anchor.y);

  for (const WORD key : {'H', 'I', 'R'}) send_key(key);
  const auto mask = render_text_mask("hir", kPixels, kMargin, 3);
  ASSERT_TRUE(mask) << mask.error().text();
  const auto caret = composition_point();
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->x, anchor.x - kMargin + mask->caret_x);
  EXPECT_EQ(caret->y, anchor.y - kMargin + mask->caret_y);
  const ScreenImage shot = screen_when(
      [&](const ScreenImage& s) {
        const auto [shown, full] = label_pixels(s, *mask, anchor.x - kMargin, anchor.y - kMargin);
        return full > 0 && shown == full;
      },
      10s);
  const auto [shown, full] = label_pixels(shot, *mask, anchor.x - kMargin, anchor.y - kMargin);
  EXPECT_GT(full, 20);
  EXPECT_EQ(shown, full);
  save_for_a_person(shot, "text_box_label.png");

  send_key(VK_RETURN);
  EXPECT_FALSE(composition_point());  // committed: the context is gone again
}

TEST_F(TextBoxTest, CtrlVTakesTheClipboardsLinesAsLineFeeds) {
  ASSERT_TRUE(put_text(L"one\r\ntwo"));
  const POINT anchor{620, 400};
  click_at(anchor);
  ASSERT_TRUE(send_chord({VK_CONTROL, 'V'}));
  pump_for(200ms);
  const auto mask = render_text_mask("one\ntwo", kPixels, kMargin, 7);
  ASSERT_TRUE(mask) << mask.error().text();
  // The caret stands at the end of the second line.
  const auto caret = composition_point();
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->x, anchor.x - kMargin + mask->caret_x);
  EXPECT_EQ(caret->y, anchor.y - kMargin + mask->caret_y);
  EXPECT_GT(mask->caret_y, kMargin);
  const ScreenImage shot = screen_when(
      [&](const ScreenImage& s) {
        const auto [shown, full] = label_pixels(s, *mask, anchor.x - kMargin, anchor.y - kMargin);
        return full > 0 && shown == full;
      },
      10s);
  const auto [shown, full] = label_pixels(shot, *mask, anchor.x - kMargin, anchor.y - kMargin);
  EXPECT_EQ(shown, full);
}

}  // namespace
}  // namespace tessivo::win

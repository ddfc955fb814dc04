// ctest: desktop
// The text tool on the real overlay under Wine, driven in this process through SendInput: the
// typed label on the screen is the real renderer's mask in the text colour, the overlay has an
// input method context with its composition window at the caret only while a text box is
// open, and Ctrl+V takes the real clipboard's text.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <imm.h>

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

std::pair<int, int> label_pixels(const ScreenImage& shot, const TextMask& mask, int32_t x,
                                 int32_t y) {
  return mask_pixels_shown(shot, mask, x, y, kRed);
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

  // With the caret after the text: the composition window at the caret, and on the screen
  // every fully covered pixel of the renderer's mask in the text colour. The last reading.
  ScreenImage expect_label(const std::string& text, POINT anchor) {
    const auto mask = render_text_mask(text, kPixels, kMargin, text.size());
    EXPECT_TRUE(mask) << mask.error().text();
    if (!mask) return {};
    const int32_t left = anchor.x - kMargin, top = anchor.y - kMargin;
    const auto caret = composition_point();
    EXPECT_TRUE(caret);
    if (caret) {
      EXPECT_EQ(caret->x, left + mask->caret_x);
      EXPECT_EQ(caret->y, top + mask->caret_y);
    }
    const auto whole = [&](const ScreenImage& s) {
      const auto [shown, full] = label_pixels(s, *mask, left, top);
      return full > 20 && shown == full;
    };
    const ScreenImage shot = screen_when(whole, 10s);
    EXPECT_TRUE(whole(shot));
    return shot;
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
  const ScreenImage shot = expect_label("hir", anchor);
  save_for_a_person(shot, "text_box_label.png");
  send_key(VK_RETURN);
  EXPECT_FALSE(composition_point());  // committed: the context is gone again
}

TEST_F(TextBoxTest, CtrlVTakesTheClipboardsLinesAsLineFeeds) {
  ASSERT_TRUE(put_clipboard_text(L"one\r\ntwo"));
  const POINT anchor{620, 400};
  click_at(anchor);
  ASSERT_TRUE(send_chord({VK_CONTROL, 'V'}));
  pump_for(200ms);
  expect_label("one\ntwo", anchor);  // the caret on the second line
}

}  // namespace
}  // namespace tessivo::win

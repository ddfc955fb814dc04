// ctest: desktop
// The overlay window on the real screen under Wine, driven in this process: a helper window
// paints a known pattern, start_capture freezes the screen under the overlay, and a second
// thread reads the screen back with a plain BitBlt of the screen DC to see what the user sees.
// The mouse and the keys come through SendInput.
#include "win/overlay/overlay.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "editor/panels.h"
#include "image/png.h"
#include "shell_fixtures.h"
#include "win/base/handles.h"
#include "win/overlay/overlay_results.h"
#include "win/record/record.h"
#include "win/stubs/stub_calls.h"
#include "win/webview/environment.h"

namespace tessivo::win {
namespace {

using namespace test;
using namespace std::chrono_literals;

constexpr RECT kPattern{600, 300, 1080, 620};
constexpr COLORREF kAccent = RGB(47, 111, 235);

// The X server shows a paint a moment after it was made, later on a loaded machine; only a
// failing check waits this long.
constexpr auto kPaintWait = 10s;

HWND overlay_window() { return FindWindowW(L"Tessivo.overlay", nullptr); }

bool overlay_hidden_soon() {
  for (int i = 0; i < 100 && IsWindowVisible(overlay_window()); ++i) pump_for(50ms);
  return !IsWindowVisible(overlay_window());
}

class OverlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool created = create_overlay_window(GetModuleHandleW(nullptr)).has_value();
    ASSERT_TRUE(created);
  }

  void SetUp() override {
    other_stripes = false;
    pattern = make_pattern_window(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPattern);
    ASSERT_TRUE(pattern);
    SetCursorPos(100, 100);  // over no window
    before = screen_when([](const ScreenImage& s) { return shows_stripes(s, kPattern, kStripes); },
                         kPaintWait);
    ASSERT_TRUE(shows_stripes(before, kPattern, kStripes));
  }

  void TearDown() override {
    if (IsWindowVisible(overlay_window())) send_key(VK_ESCAPE);
    overlay_hidden_soon();
  }

  UniqueWindow pattern;
  ScreenImage before;
};

TEST_F(OverlayTest, CaptureShowsTheFrozenScreenDimmedOverTheWholeVirtualScreen) {
  // The spare browser window is made sure of: without WebView2 that fails quietly.
  int webview_starts = 0;
  const EnvironmentFactory previous = set_environment_factory(
      [&](const wchar_t*, wv2::ICoreWebView2EnvironmentOptions*,
          wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
        ++webview_starts;
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
      });
  ScopedVariable local(L"LOCALAPPDATA", windows_path(fresh_dir()).native());
  clear_stub_calls();
  start_capture();
  set_environment_factory(previous);
  const HWND overlay = overlay_window();
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(IsWindowVisible(overlay));
  RECT placed;
  GetWindowRect(overlay, &placed);
  const RECT screen = virtual_screen();
  EXPECT_TRUE(EqualRect(&placed, &screen));
  EXPECT_EQ(GetForegroundWindow(), overlay);
  EXPECT_EQ(webview_starts, 1);
  EXPECT_EQ(FindWindowW(L"Tessivo.browser", nullptr), nullptr);
  EXPECT_TRUE(stub_calls().empty());

  // With the cursor over no window, everything is dimmed, the pattern too.
  const ScreenImage shot = screen_when(
      [&](const ScreenImage& s) { return shows_dimmed(s, before, screen, 0); }, kPaintWait);
  EXPECT_TRUE(shows_dimmed(shot, before, screen, 0));
}

TEST_F(OverlayTest, HoverShowsTheSnapFrameAndAClickOrADragSelects) {
  start_capture();
  const int mid_y = (kPattern.top + kPattern.bottom) / 2;

  // Hovering the pattern window: it shows as it is, inside an accent frame.
  send_mouse({840, 460});
  ScreenImage shot = screen_when(
      [&](const ScreenImage& s) {
        return shows_as_before(s, before, kPattern, 3) && s.at(kPattern.left, mid_y) == kAccent;
      },
      kPaintWait);
  EXPECT_TRUE(shows_as_before(shot, before, kPattern, 3));
  EXPECT_EQ(shot.at(kPattern.left, mid_y), kAccent);
  EXPECT_EQ(shot.at(kPattern.left + 1, mid_y), kAccent);
  EXPECT_EQ(shot.at(kPattern.right - 1, mid_y), kAccent);
  EXPECT_EQ(shot.at(kPattern.left - 1, mid_y), dimmed(before.at(kPattern.left - 1, mid_y)));
  EXPECT_TRUE(shows_dimmed(shot, before, {0, 0, 500, 250}, 0));

  // A click selects exactly that window: no accent any more, the selection's frame just
  // outside it, the picture untouched inside it.
  click_at({840, 460});
  const int frame_y = kPattern.top + 40;  // clear of the handles
  shot = screen_when(
      [&](const ScreenImage& s) {
        return s.at(kPattern.left, frame_y) == before.at(kPattern.left, frame_y) &&
               whitish(s.at(kPattern.left - 1, frame_y));
      },
      kPaintWait);
  EXPECT_EQ(shot.at(kPattern.left, frame_y), before.at(kPattern.left, frame_y));
  EXPECT_EQ(shot.at(kPattern.right - 1, frame_y), before.at(kPattern.right - 1, frame_y));
  EXPECT_TRUE(whitish(shot.at(kPattern.left - 1, frame_y)));
  EXPECT_TRUE(whitish(shot.at(kPattern.right, frame_y)));
  EXPECT_TRUE(whitish(shot.at(kPattern.left + 60, kPattern.top - 1)));
  EXPECT_TRUE(whitish(shot.at(kPattern.left + 60, kPattern.bottom)));
  EXPECT_EQ(shot.at(kPattern.left - 2, frame_y), dimmed(before.at(kPattern.left - 2, frame_y)));
  EXPECT_TRUE(shows_as_before(shot, before, kPattern, 12));

  // A right click starts over; a drag across the pattern then draws that rectangle.
  send_mouse({840, 460}, MOUSEEVENTF_RIGHTDOWN);
  send_mouse({840, 460}, MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(IsWindowVisible(overlay_window()));
  drag({650, 350}, {750, 400}, {850, 460});
  const RECT dragged{650, 350, 850, 460};
  const RECT rest_of_pattern{900, 480, 1080, 620};
  shot = screen_when(
      [&](const ScreenImage& s) {
        return shows_as_before(s, before, dragged, 12) &&
               shows_dimmed(s, before, rest_of_pattern, 3);
      },
      kPaintWait);
  EXPECT_TRUE(shows_as_before(shot, before, dragged, 12));
  EXPECT_TRUE(shows_dimmed(shot, before, rest_of_pattern, 3));
  EXPECT_TRUE(whitish(shot.at(649, 380)));
  EXPECT_TRUE(whitish(shot.at(850, 380)));
  EXPECT_EQ(shot.at(648, 380), dimmed(before.at(648, 380)));
  EXPECT_EQ(shot.at(851, 380), dimmed(before.at(851, 380)));
  EXPECT_EQ(shot.at(kPattern.left, 380), dimmed(before.at(kPattern.left, 380)));
  if (auto png = encode_png(shot.image)) {  // for a person to look at
    test::write_file(test::output_dir() / "overlay_selection.png",
                     std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  }
}

// Ctrl+R with the panels laid out: the editor closes, then the recording's frame rings the
// selection and its control panel stands flush with the queries panel right of the selection,
// centred on its Record button.
TEST_F(OverlayTest, CtrlRHandsTheSelectionAndThePanelsPlaceToTheRecorder) {
  start_capture();
  drag({600, 300}, {800, 450}, {1000, 600});
  pump_for(200ms);
  ASSERT_TRUE(send_chord({VK_CONTROL, 'R'}));
  EXPECT_TRUE(overlay_hidden_soon());
  const HWND frame = FindWindowW(L"Tessivo.recording.frame", nullptr);
  const HWND panel = FindWindowW(L"Tessivo.recording.panel", nullptr);
  ASSERT_TRUE(frame && panel);
  RECT f{}, p{};
  GetWindowRect(frame, &f);
  GetWindowRect(panel, &p);
  EXPECT_EQ(f.left, 598);
  EXPECT_EQ(f.top, 298);
  EXPECT_EQ(f.right, 1002);
  EXPECT_EQ(f.bottom, 602);
  const int32_t width =
      int32_t(recording_control_panel(recording_time_label_width(1), false, 1).panel.width());
  EXPECT_EQ(p.left, 1008);
  EXPECT_EQ(p.top, 414);
  EXPECT_EQ(p.right, 1008 + width);
  EXPECT_EQ(p.bottom, 454);
  EXPECT_TRUE(stop_recording());
}

TEST_F(OverlayTest, EscapeAndLostActivationHideItAndTheNextCaptureFreezesAnew) {
  start_capture();
  ASSERT_TRUE(IsWindowVisible(overlay_window()));
  send_key(VK_ESCAPE);
  EXPECT_TRUE(overlay_hidden_soon());

  // The screen changes while no editor is open.
  other_stripes = true;
  InvalidateRect(pattern.get(), nullptr, FALSE);
  UpdateWindow(pattern.get());
  const ScreenImage changed = screen_when(
      [](const ScreenImage& s) { return shows_stripes(s, kPattern, kOtherStripes); }, kPaintWait);
  ASSERT_TRUE(shows_stripes(changed, kPattern, kOtherStripes));

  start_capture();
  ASSERT_TRUE(IsWindowVisible(overlay_window()));
  const ScreenImage shot = screen_when(
      [&](const ScreenImage& s) { return shows_dimmed(s, changed, kPattern, 0); }, kPaintWait);
  EXPECT_TRUE(shows_dimmed(shot, changed, kPattern, 0));

  // Results for a session are only freed while none asks for them; a message of the same
  // number that this process did not post carries nothing the overlay touches.
  EXPECT_TRUE(post_query_result(overlay_window(), 7, std::make_unique<QueryResult>()));
  EXPECT_TRUE(post_mask_result(overlay_window(), 1, std::make_unique<MaskResult>()));
  // A text that no reading of this session asked for neither reaches the clipboard nor closes.
  EXPECT_TRUE(post_text_result(overlay_window(), 1, std::make_unique<TextReadResult>("stray")));
  PostMessageW(overlay_window(), kQueryReady, 7, LPARAM(0x12345678));
  PostMessageW(overlay_window(), kTextRead, 0, LPARAM(-1));
  pump_for(100ms);
  EXPECT_TRUE(IsWindowVisible(overlay_window()));

  // Another window takes the activation: the editor closes at once.
  UniqueWindow other = make_pattern_window(0, {40, 700, 240, 800});
  SetForegroundWindow(other.get());
  EXPECT_TRUE(overlay_hidden_soon());
  ShowWindow(other.get(), SW_HIDE);
}

TEST_F(OverlayTest, ARightClickWithoutASelectionCloses) {
  start_capture();
  send_mouse({100, 100});
  send_mouse({100, 100}, MOUSEEVENTF_RIGHTDOWN);
  send_mouse({100, 100}, MOUSEEVENTF_RIGHTUP);
  EXPECT_TRUE(overlay_hidden_soon());
}

}  // namespace
}  // namespace tessivo::win

// ctest: desktop
// The overlay's host for a held query button and a failed query, for real under Wine: a key
// held and let go through SendInput as the hold's poll sees it, and the picture on the
// clipboard as the overlay window's.
#include "win/overlay/overlay_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "../e2e/pictures.h"
#include "../support/win_screen.h"
#include "shell_fixtures.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;

void send_key_event(WORD key, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = flags;
  ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

class OverlayHostTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window_.get()); }

  UniqueWindow window_ = test::make_message_window(L"overlay host test");
  OverlayHost host_{window_.get()};
};

TEST_F(OverlayHostTest, TheHoldsPollSeesAKeyHeldAndLetGo) {
  constexpr WORD kKey = 'Q';
  EXPECT_FALSE(host_.key_down_now(kKey));
  send_key_event(kKey, 0);
  EXPECT_TRUE(test::pump_until([&] { return host_.key_down_now(kKey); }, 5s));
  send_key_event(kKey, KEYEVENTF_KEYUP);
  EXPECT_TRUE(test::pump_until([&] { return !host_.key_down_now(kKey); }, 5s));
  EXPECT_FALSE(host_.mouse_buttons_swapped());
}

TEST_F(OverlayHostTest, ThePictureLandsOnTheClipboardAsTheWindows) {
  Image picture = Image::blank(6, 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = i % 4 == 3 ? 255 : uint8_t(i * 11);  // opaque: stored as it is
  }
  ASSERT_TRUE(host_.copy_image_to_clipboard(picture));
  const auto dib = e2e::clipboard_dib();
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->picture, picture);
  EXPECT_EQ(GetClipboardOwner(), window_.get());
}

}  // namespace
}  // namespace tessivo::win

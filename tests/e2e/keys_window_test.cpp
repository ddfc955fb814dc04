// The keys window of the first-run chain in tessivo.exe beside the fake WebView2 loader: its
// page's messages played through the fake as the page sends them (its own tests show it does),
// the capture hotkey held off while it is open, and the chosen keys written and in force.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "base/embedded.h"
#include "fake_loader.h"
#include "harness.h"
#include "settings/file_text.h"
#include "settings/settings.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;
using nlohmann::json;

constexpr wchar_t kKeys[] = L"Tessivo.keys";

class KeysProgram : public FakeLoaderProgram {
 protected:
  // The chain's first window, the language chooser, closed without a choice: the keys window
  // comes next.
  HWND keys_window_after_the_chooser() {
    HWND keys = nullptr;
    const bool came = pump_until(
        [&] {
          if (const HWND chooser = program_->find_window(L"Tessivo.languages")) {
            PostMessageW(chooser, WM_CLOSE, 0, 0);
          }
          keys = program_->find_window(kKeys);
          return keys != nullptr;
        },
        30s);
    return came ? keys : nullptr;
  }

  std::optional<json> page_says(const json& message, bool answered = true) {
    return page_window_says(*program_, log_path(), "Tessivo.keys", message, answered);
  }
};

TEST_F(KeysProgram, TheKeysWindowHoldsTheHotkeyAndItsNextPutsTheChosenKeysInForce) {
  ASSERT_NO_FATAL_FAILURE(start(true, {L"--first-run"}));
  const HWND window = keys_window_after_the_chooser();
  ASSERT_NE(window, nullptr) << program_->error_output();
  const fs::path document = log_path().native() + L".Tessivo.keys.html";
  ASSERT_TRUE(pump_until([&] { return fs::exists(document); }, 20s));
  EXPECT_EQ(read_file(document), std::string(*embedded::find("pages/keys.html")));

  // The fake hears the page only once its navigation has run, which the log does not show:
  // "ready" until it is answered.
  std::optional<json> init;
  for (int i = 0; i < 10 && !init; ++i) {
    init = page_window_says(*program_, log_path(), "Tessivo.keys", {{"type", "ready"}}, true, 3s);
  }
  ASSERT_TRUE(init);
  EXPECT_EQ((*init)["type"], "init");
  EXPECT_EQ((*init)["hotkey"], "PrintScreen");

  // While the window is open Print Screen is the page's to choose: nothing freezes.
  ASSERT_TRUE(pump_until(can_register_print_screen, 10s));
  send_key(VK_SNAPSHOT);
  pump_for(1500ms);
  EXPECT_FALSE(IsWindowVisible(overlay_));
  const auto tried = page_says({{"type", "try"}, {"hotkey", "Ctrl+Shift+S"}});
  ASSERT_TRUE(tried);
  EXPECT_EQ(
      *tried,
      (json{{"type", "tried"}, {"hotkey", "Ctrl+Shift+S"}, {"free", true}, {"snipping", false}}));

  // "next" with other keys: written, the window gone, the new keys freeze the screen.
  page_says({{"type", "next"}, {"hotkey", "Ctrl+Shift+S"}}, false);
  ASSERT_TRUE(pump_until([&] { return !IsWindow(window); }, 10s)) << program_->error_output();
  const std::string written = read_file(settings_file());
  EXPECT_NE(written.find("hotkey = \"Ctrl+Shift+S\""), std::string::npos) << written;
  send_keys({VK_CONTROL, VK_SHIFT, 'S'});
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(overlay_) != FALSE; }, 20s))
      << program_->error_output();
  send_key(VK_ESCAPE);
  ASSERT_TRUE(pump_until([&] { return !IsWindowVisible(overlay_); }, 20s));
  send_key(VK_SNAPSHOT);
  pump_for(1500ms);
  EXPECT_FALSE(IsWindowVisible(overlay_));
}

}  // namespace
}  // namespace tessivo::e2e

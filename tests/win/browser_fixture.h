#pragma once
// The browser windows in this process on the fake WebView2: the fake in place of the
// environment factory, a clock the test moves, LOCALAPPDATA in a fresh folder, and checks that
// nothing called WebView2 while the browser state was held.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/fake_webview.h"
#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "browser/browser_list.h"
#include "shell_fixtures.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/browser/browser_state.h"
#include "win/browser/browser_windows.h"
#include "win/shell/paths.h"
#include "win/stubs/stub_calls.h"
#include "win/webview/environment.h"

namespace tessivo::win {

using namespace std::chrono_literals;

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_factory_ = set_environment_factory(
        [this](const wchar_t* user_data, wv2::ICoreWebView2EnvironmentOptions* options,
               wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
          return fake_.create_environment(nullptr, user_data, options, handler);
        });
    previous_clock_ = set_browser_clock([this] { return now_; });
    fake_.set_busy_probe(browser_windows_borrowed);
    clear_stub_calls();
    SetCursorPos(200, 200);
  }

  void TearDown() override {
    close_all_browser_windows();
    test::pump_for(50ms);
    EXPECT_EQ(fake_.violations(), std::vector<std::string>{}) << "called while the state was held";
    set_environment_factory(previous_factory_);
    set_browser_clock(previous_clock_);
  }

  // The page's messages posted to the window, parsed.
  std::vector<nlohmann::json> page_messages(HWND window) const {
    std::vector<nlohmann::json> out;
    for (const auto& call : fake_.calls_named("PostWebMessageAsJson")) {
      if (call.window == window) out.push_back(nlohmann::json::parse(call.detail));
    }
    return out;
  }
  // The work area of the monitor nearest to `point`, and a window's rectangle, as the placement
  // code writes them.
  static IntRect work_area_at(POINT point) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info);
    return {int32_t(info.rcWork.left), int32_t(info.rcWork.top), int32_t(info.rcWork.right),
            int32_t(info.rcWork.bottom)};
  }
  static IntRect window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
  }
  // The page's document says `text` (from `source`, else its own address).
  void page_says(HWND window, const std::string& text,
                 std::optional<std::string> source = std::nullopt) {
    fake_.raise_web_message(window, win::wide(text), std::move(source));
  }
  std::size_t count_in(HWND window, std::string_view call) const {
    const auto names = fake_.call_names(window);
    return std::size_t(std::count(names.begin(), names.end(), call));
  }
  std::vector<std::string> posted_types(HWND window) const {
    std::vector<std::string> out;
    for (const auto& m : page_messages(window)) out.push_back(m.value("type", "?"));
    return out;
  }
  // Lets every delivery of the fake arrive, the ones they cause included.
  void settle() {
    for (int quiet = 0; quiet < 3;) {
      test::pump_for(10ms);
      quiet = fake_.pending_deliveries() == 0 ? quiet + 1 : 0;
    }
  }

  static std::vector<HWND> browser_windows() {
    std::vector<HWND> out;
    with_browser_list([&](BrowserWindowList& l) {
      for (const auto& record : l.windows()) out.push_back(window_of(record.window));
    });
    return out;
  }
  std::optional<SpareStatus> spare() const {
    return with_browser_list([&](BrowserWindowList& l) { return l.spare_window_status(now_); });
  }
  // The spare window made and its AI Mode page loaded.
  HWND settled_spare() {
    ensure_spare_browser_window();
    settle();
    const auto status = spare();
    EXPECT_TRUE(status && status->fresh);
    return status ? window_of(status->window) : nullptr;
  }
  // A window with a controller, not the spare.
  HWND settled_window() {
    auto made = create_browser_window(false);
    EXPECT_TRUE(made) << (made ? "" : made.error().text());
    settle();
    return made ? *made : nullptr;
  }
  std::size_t count(std::string_view call) const { return fake_.calls_named(call).size(); }
  std::vector<std::string> navigations(HWND window) const {
    std::vector<std::string> out;
    for (const auto& call : fake_.calls_named("Navigate")) {
      if (call.window == window) out.push_back(call.detail);
    }
    return out;
  }

  static QueryRequest request(QueryKind kind, Mode mode = Mode::chat, std::string script = "go()") {
    QueryRequest r;
    r.kind = kind;
    r.mode = mode;
    r.name = "Ask";
    r.title = "Ask";
    r.script = std::move(script);
    return r;
  }
  static void store(HWND window, QueryRequest r, std::string url, bool ready = false,
                    std::optional<IntRect> selection = std::nullopt) {
    const Mode mode = r.mode;
    with_browser_list([&](BrowserWindowList& l) {
      l.store_query(handle_value(window), std::move(r), std::move(url), ready, selection, mode);
    });
  }

  test::FakeWebView2 fake_;
  MonotonicTime now_ = MonotonicTime{} + 100000s;
  test::ScopedVariable local_app_data_{L"LOCALAPPDATA",
                                       test::windows_path(test::fresh_dir()).native()};

 private:
  EnvironmentFactory previous_factory_;
  BrowserClock previous_clock_;
};

}  // namespace tessivo::win

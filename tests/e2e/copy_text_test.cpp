// Copy-text in tessivo.exe itself: the hotkey freezes the screen, a click selects a window of
// this process, Ctrl+Shift+C reads its text. With TESSIVO_FAKE_OCR in the program's environment
// the stand-in recogniser registered in the test prefix reads scripted lines; without it the
// reading meets Wine's missing recogniser.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "pictures.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/clipboard/clipboard.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr RECT kPattern{600, 300, 1080, 620};
constexpr POINT kOverPattern{840, 460};
constexpr POINT kPatternLeftEdge{kPattern.left, 460};
constexpr COLORREF kAccent = RGB(47, 111, 235);
constexpr char kSentinel[] = "the test's own text";

class CopyText : public ::testing::Test {
 protected:
  // Starts the program, with the stand-in's script when `script` is given.
  void start(const std::optional<nlohmann::json>& script) {
    SetCursorPos(100, 100);
    pattern_ = make_pattern_window(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPattern);
    ASSERT_TRUE(pattern_);
    StartOptions options;
    options.environment[L"TESSIVO_FAKE_OCR"] = L"";  // removed unless a script is given
    if (script) {
      write_script(*script);
      options.environment[L"TESSIVO_FAKE_OCR"] = script_path().native();
    }
    // Start-up deletes the old recordings just after it registered the hotkey: once this
    // folder is gone the hotkey is the program's.
    const fs::path recordings = box_.temp / "Tessivo" / "recordings";
    fs::create_directories(recordings);
    auto started = Process::start(fs::path(TESSIVO_PROGRAM), box_, options);
    ASSERT_TRUE(started) << started.error().text();
    program_ = std::move(*started);
    main_ = program_->wait_for_window(L"Tessivo.main", 30s);
    overlay_ = program_->wait_for_window(L"Tessivo.overlay", 30s);
    ASSERT_NE(overlay_, nullptr) << program_->error_output();
    ASSERT_TRUE(pump_until([&] { return !fs::exists(recordings); }, 30s));
  }

  void TearDown() override {
    if (!program_) return;
    if (IsWindowVisible(overlay_)) send_key(VK_ESCAPE);
    pump_until([&] { return !IsWindowVisible(overlay_); }, 10s);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(program_->wait_for_exit(30s), std::optional<DWORD>(0)) << program_->error_output();
    EXPECT_TRUE(program_->message_boxes().empty());
  }

  fs::path script_path() const { return (box_.root / "ocr-script.json").make_preferred(); }
  void write_script(const nlohmann::json& script) {
    test::write_file(script_path(), script.dump());
  }

  // The hotkey, then a click that selects the pattern window.
  void select_the_pattern() {
    send_key(VK_SNAPSHOT);
    ASSERT_TRUE(pump_until([&] { return IsWindowVisible(overlay_) != FALSE; }, 20s))
        << program_->error_output();
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == overlay_; }, 10s));
    click_at(kOverPattern);
  }
  void press_copy_text() { send_keys({VK_CONTROL, VK_SHIFT, 'C'}); }
  bool overlay_hidden_within(std::chrono::milliseconds timeout) {
    return pump_until([&] { return !IsWindowVisible(overlay_); }, timeout);
  }
  static std::optional<std::string> clipboard() { return win::clipboard_text(nullptr); }

  Sandbox box_ = Sandbox::create();
  win::UniqueWindow pattern_;
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

nlohmann::json line(const std::string& text, float y) {
  return {{"text", text}, {"words", {{{"text", text}, {"box", {10.0f, y, 200.0f, 20.0f}}}}}};
}

TEST_F(CopyText, TheRecognisedLinesGoToTheClipboardAndEscDropsASlowReading) {
  nlohmann::json script = {
      {"profile", "en-US"},
      {"delay_ms", 2000},
      {"readings", {{"en-US", {line("first line", 10), line("second line", 40)}}}}};
  ASSERT_NO_FATAL_FAILURE(start(script));
  ASSERT_TRUE(win::copy_text_to_clipboard(nullptr, kSentinel));

  // Esc while the reading still runs closes at once; its late result copies nothing.
  ASSERT_NO_FATAL_FAILURE(select_the_pattern());
  press_copy_text();
  send_key(VK_ESCAPE);
  EXPECT_TRUE(overlay_hidden_within(1000ms));
  pump_for(3s);
  EXPECT_EQ(clipboard(), std::optional<std::string>(kSentinel));
  EXPECT_FALSE(IsWindowVisible(overlay_));

  // A quick reading: the lines, joined with CR LF, and the editor closes.
  script["delay_ms"] = 0;
  write_script(script);
  ASSERT_NO_FATAL_FAILURE(select_the_pattern());
  press_copy_text();
  EXPECT_TRUE(overlay_hidden_within(10s));
  EXPECT_EQ(clipboard(), std::optional<std::string>("first line\r\nsecond line"));
}

TEST_F(CopyText, WithoutARecogniserTheEditorStaysIdle) {
  ASSERT_NO_FATAL_FAILURE(start(std::nullopt));
  ASSERT_TRUE(win::copy_text_to_clipboard(nullptr, kSentinel));
  ASSERT_NO_FATAL_FAILURE(select_the_pattern());
  // Selected: the white frame just outside the window.
  const auto framed = [](const ScreenImage& s) {
    return whitish(s.at(kPatternLeftEdge.x - 1, kPatternLeftEdge.y));
  };
  ASSERT_TRUE(framed(screen_when(framed, 10s)));

  press_copy_text();
  pump_for(2s);
  EXPECT_TRUE(IsWindowVisible(overlay_));
  EXPECT_EQ(clipboard(), std::optional<std::string>(kSentinel));
  // The session is idle again: a copy of the picture goes through and closes the editor.
  ASSERT_TRUE(send_chord({VK_CONTROL, 'C'}));
  EXPECT_TRUE(pump_until([&] { return !IsWindowVisible(overlay_); }, 10s));
  const auto dib = clipboard_dib();
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->header.biWidth, kPattern.right - kPattern.left);
  EXPECT_EQ(dib->header.biHeight, kPattern.bottom - kPattern.top);
}

}  // namespace
}  // namespace tessivo::e2e

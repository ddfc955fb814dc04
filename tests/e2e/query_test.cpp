// The query buttons in tessivo.exe itself, watched from outside: the screen shows the position
// pattern, a drag selects part of it and a button's key sends it. The prefix's stand-in
// browser records what the default browser would have opened; without a browser window of the
// program a button falls back to Google's plain page with the picture on the clipboard.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_browser.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "pattern_window.h"
#include "pictures.h"
#include "settings/file_text.h"
#include "settings/settings.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr RECT kPattern{400, 200, 1300, 800};
constexpr RECT kSelected{650, 350, 850, 460};
constexpr POINT kOverNothing{100, 100};

// The ai button's prompt, with every character the upload page must escape.
constexpr char kPrompt[] = "a & b \"c\" <d>";

const std::string kQuestionFieldHint =
    "The screenshot is in the clipboard: paste it into the question field (Ctrl+V) and press "
    "Enter.";

// Standard base64 without line breaks; nothing on any other character.
std::optional<std::vector<uint8_t>> from_base64(std::string_view text) {
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const auto value = alphabet.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    bits = (bits << 6) | uint32_t(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(uint8_t(bits >> count));
    }
  }
  return bytes;
}

// The text between `before` and the next `after`, or none.
std::optional<std::string> between(const std::string& text, std::string_view before,
                                   std::string_view after) {
  const auto start = text.find(before);
  if (start == std::string::npos) return std::nullopt;
  const auto from = start + before.size();
  const auto end = text.find(after, from);
  if (end == std::string::npos) return std::nullopt;
  return text.substr(from, end - from);
}

// A file address as the program writes it: file:///C:/A%20B/q.html is C:\A B\q.html.
fs::path path_of(std::string_view address) {
  std::string text(address.substr(std::string_view("file:///").size()));
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i] == '/' ? '\\' : text[i];
    }
  }
  return fs::path(std::u8string(decoded.begin(), decoded.end()));
}

class Queries : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings settings = Settings::default_for(0);
    settings.buttons.push_back({"Lens", Mode::ai, kPrompt, std::string("q"), Icon::question});
    fs::create_directories(box_.appdata / "Tessivo");
    write_file(box_.appdata / "Tessivo" / "settings.toml", settings_file_text(settings));
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // for WIC
    SetCursorPos(kOverNothing.x, kOverNothing.y);
    auto pattern = start_pattern_window(box_, kPattern);
    ASSERT_TRUE(pattern) << pattern.error().text();
    pattern_ = std::move(*pattern);
    auto ready = start_ready_program(fs::path(TESSIVO_PROGRAM), box_);
    ASSERT_TRUE(ready) << ready.error().text();
    program_ = std::move(ready->process);
    main_ = ready->main;
    overlay_ = ready->overlay;
  }

  void TearDown() override {
    if (program_) {
      if (IsWindowVisible(overlay_)) send_key(VK_ESCAPE);
      pump_until([&] { return !IsWindowVisible(overlay_); }, 10s);
      ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
      EXPECT_EQ(program_->wait_for_exit(30s), std::optional<DWORD>(0)) << program_->error_output();
    }
    CoUninitialize();
  }

  // The hotkey freezes the screen, then a drag selects kSelected.
  void select() {
    const POINT via{(kSelected.left + kSelected.right) / 2, (kSelected.top + kSelected.bottom) / 2};
    ASSERT_EQ(freeze_and_select(*program_, overlay_, kSelected, via, kOverNothing), "");
  }
  bool overlay_hidden() {
    return pump_until([&] { return !IsWindowVisible(overlay_); }, 20s);
  }
  // The next address the stand-in browser records.
  std::optional<std::string> next_opening() {
    const std::size_t seen = seen_;
    if (!pump_until([&] { return log_.openings().size() > seen; }, 20s)) return std::nullopt;
    return log_.openings()[seen_++];
  }
  // The error stream's line that begins with `start`, once it has come.
  std::optional<std::string> error_line(const std::string& start) {
    std::optional<std::string> line;
    pump_until(
        [&] {
          const std::string out = program_->error_output();
          line = between(out, start, "\n");
          if (line && line->ends_with('\r')) line->pop_back();
          return line.has_value();
        },
        20s);
    return line;
  }
  void expect_selection_on_the_clipboard() {
    const auto dib = clipboard_dib();
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->header.biWidth, kSelected.right - kSelected.left);
    EXPECT_EQ(dib->header.biHeight, kSelected.bottom - kSelected.top);
    EXPECT_EQ(pattern_mismatch(dib->picture, {kSelected.left, kSelected.top}), "");
  }

  Sandbox box_ = Sandbox::create();
  BrowserLog log_;  // before the program starts: it inherits where the stand-in records
  std::size_t seen_ = 0;
  std::unique_ptr<Process> pattern_;
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

TEST_F(Queries, AnAiButtonHandsTheDefaultBrowserAnUploadPageOfTheSelection) {
  ASSERT_NO_FATAL_FAILURE(select());
  send_key('Q');
  EXPECT_TRUE(overlay_hidden()) << program_->error_output();
  const auto opened = next_opening();
  ASSERT_TRUE(opened) << program_->error_output();
  ASSERT_TRUE(opened->starts_with("file:///")) << *opened;
  const fs::path page = path_of(*opened);
  std::error_code error;
  EXPECT_TRUE(fs::equivalent(page.parent_path(), box_.temp / "Tessivo", error)) << page;
  const std::string name = page.filename().string();
  EXPECT_TRUE(name.starts_with("query-") && name.ends_with(".html")) << name;
  EXPECT_GT(name.size(), std::string("query-.html").size());
  const std::string html = read_file(page);
  EXPECT_EQ(between(html, "<input type=\"hidden\" name=\"q\" value=\"", "\">"),
            "a &amp; b &quot;c&quot; &lt;d&gt;");

  const auto base64 = between(html, "atob('", "')");
  ASSERT_TRUE(base64);
  const auto png = from_base64(*base64);
  ASSERT_TRUE(png);
  const fs::path file = box_.root / "sent.png";
  write_file(file, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  const auto picture = decode_with_wic(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, uint32_t(kSelected.right - kSelected.left));
  EXPECT_EQ(picture->height, uint32_t(kSelected.bottom - kSelected.top));
  EXPECT_EQ(pattern_mismatch(*picture, {kSelected.left, kSelected.top}), "");
}

TEST_F(Queries, WithoutABrowserWindowAButtonFallsBackAndAHeldChatButtonOpensNothing) {
  // The chat button tapped: AI Mode's plain page with the prompt, the picture to paste there.
  ASSERT_TRUE(put_text_on_clipboard());
  ASSERT_NO_FATAL_FAILURE(select());
  send_key('G');
  EXPECT_TRUE(overlay_hidden()) << program_->error_output();
  EXPECT_EQ(next_opening(),
            "https://www.google.com/ai?q=Who%20or%20what%20is%20in%20the%20picture%3F%20Explain.");
  expect_selection_on_the_clipboard();
  const auto told = error_line("Ask Google: the picture didn't go: ");
  ASSERT_TRUE(told) << program_->error_output();
  EXPECT_TRUE(told->ends_with(kQuestionFieldHint)) << *told;

  // The image search: its home page, and the camera icon to paste into.
  ASSERT_NO_FATAL_FAILURE(select());
  send_key('I');
  EXPECT_TRUE(overlay_hidden()) << program_->error_output();
  EXPECT_EQ(next_opening(), "https://images.google.com/");
  const auto camera = error_line("Search by image in Google: the picture didn't go: ");
  ASSERT_TRUE(camera) << program_->error_output();
  EXPECT_TRUE(camera->ends_with(
      "The screenshot is in the clipboard: click the camera icon and paste it (Ctrl+V)."))
      << *camera;

  // Held, the chat button asks aloud: no browser window means no question, and the editor
  // stays until Esc.
  ASSERT_NO_FATAL_FAILURE(select());
  INPUT key{};
  key.type = INPUT_KEYBOARD;
  key.ki.wVk = 'G';
  key.ki.wScan = WORD(MapVirtualKeyW('G', MAPVK_VK_TO_VSC));
  ASSERT_EQ(SendInput(1, &key, sizeof key), 1u);
  pump_for(600ms);
  key.ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(1, &key, sizeof key), 1u);
  pump_for(1s);
  EXPECT_TRUE(IsWindowVisible(overlay_));
  EXPECT_EQ(log_.openings().size(), seen_);
  send_key(VK_ESCAPE);
  EXPECT_TRUE(overlay_hidden());
  EXPECT_EQ(log_.openings().size(), seen_);
}

}  // namespace
}  // namespace tessivo::e2e

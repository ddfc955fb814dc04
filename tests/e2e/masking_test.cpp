// Masking in tessivo.exe itself: the screen shows the position pattern, the stand-in recogniser
// reads an e-mail address, an IPv4 address and plain words over it, and Ctrl+M covers the two
// findings; the picture copied afterwards is read as another program would. Without a
// recogniser the editor stays and the picture is copied untouched.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "pattern_window.h"
#include "pictures.h"
#include "settings/settings.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;
using nlohmann::json;

constexpr RECT kPattern{400, 200, 1300, 800};
constexpr RECT kSelected{650, 350, 850, 460};  // a picture of 200 x 110
constexpr POINT kOverNothing{100, 100};
constexpr COLORREF kRed = RGB(0xE5, 0x39, 0x35);  // the first colour of the palette

// The selection is doubled for the recogniser: the boxes are in pixels of 400 x 220. Words 20
// pixels high get a margin of 3, so the address (50, 10)-(150, 30) and the number
// (60, 34)-(120, 54) of the picture give two rectangles that overlap and merge.
json word(const char* text, int x, int y, int w, int h) {
  return {{"text", text}, {"box", {2 * x, 2 * y, 2 * w, 2 * h}}};
}
json script() {
  return {
      {"profile", "en-US"},
      {"readings",
       {{"en-US",
         {{{"text", "mail anna@example.org"},
           {"words", {word("mail", 10, 10, 30, 20), word("anna@example.org", 50, 10, 100, 20)}}},
          {{"text", "server 10.0.0.12 ready"},
           {"words",
            {word("server", 10, 34, 40, 20), word("10.0.0.12", 60, 34, 60, 20),
             word("ready", 130, 34, 40, 20)}}},
          {{"text", "plain words"},
           {"words", {word("plain", 10, 70, 30, 20), word("words", 50, 70, 40, 20)}}}}}}}};
}
constexpr RECT kCovered{47, 7, 153, 57};  // in the picture
constexpr char kReport[] =
    "Reading 1:\nmail anna@example.org\nserver 10.0.0.12 ready\nplain words\n"
    "  rules: e-mail anna@example.org\n"
    "  rules: IP address 10.0.0.12\n"
    "  the model isn't downloaded\n";

// Where the picture differs from the red inside `covered` and from the pattern elsewhere.
std::string masked_mismatch(const Image& picture) {
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.pixels.data() + (std::size_t(y) * picture.width + x) * 4;
      const bool inside = LONG(x) >= kCovered.left && LONG(x) < kCovered.right &&
                          LONG(y) >= kCovered.top && LONG(y) < kCovered.bottom;
      const COLORREF expected =
          inside ? kRed : pattern_colour(kSelected.left + int32_t(x), kSelected.top + int32_t(y));
      if (RGB(p[2], p[1], p[0]) != expected) {
        return std::to_string(x) + "," + std::to_string(y) + ": seen " + std::to_string(p[2]) +
               " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
      }
    }
  }
  return {};
}

class Masking : public PatternTest {
 protected:
  Masking() : PatternTest(kPattern, kOverNothing) {}

  void TearDown() override {
    if (program_) {
      EXPECT_EQ(close_editor_program(*program_, main_, overlay_), std::optional<DWORD>(0))
          << program_->error_output();
    }
    PatternTest::TearDown();
  }

  // The program, in English, with the stand-in recogniser when `recogniser`, keeping the
  // masking files in kept().
  void start(bool recogniser) {
    Settings settings = Settings::default_for(0);
    settings.privacy_filter = false;
    settings.autoupdate = false;
    StartOptions options;
    options.environment[L"SCREENSHOT_MASKING_KEEP"] = kept().native();
    options.environment[L"TESSIVO_FAKE_OCR"] = L"";  // removed unless the stand-in is wanted
    if (recogniser) {
      const fs::path script_file = box_.root / "ocr-script.json";
      write_file(script_file, script().dump());
      options.environment[L"TESSIVO_FAKE_OCR"] = script_file.native();
    }
    auto ready = start_with_settings(fs::path(TESSIVO_PROGRAM), box_, settings, options);
    ASSERT_TRUE(ready) << ready.error().text();
    program_ = std::move(ready->process);
    main_ = ready->main;
    overlay_ = ready->overlay;
  }
  fs::path kept() const { return box_.root / "kept"; }

  // The hotkey freezes the screen, then a drag selects kSelected.
  void select() {
    ASSERT_EQ(freeze_and_select(*program_, overlay_, kSelected, {750, 400}, kOverNothing), "");
  }
  // Ctrl+M, and whether its run was kept as the `run`-th. The rectangles are posted to the
  // editor as soon as the files are written; a moment later they are taken.
  bool mask(std::size_t run) {
    if (!send_chord({VK_CONTROL, 'M'})) return false;
    const auto kept_runs = [&] {
      std::size_t reports = 0;
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(kept(), error)) {
        reports += entry.path().extension() == ".txt";
      }
      return reports;
    };
    if (!pump_until([&] { return kept_runs() == run; }, 20s)) return false;
    pump_for(500ms);
    return true;
  }
  // Ctrl+C, and the picture it put on the clipboard.
  std::optional<Image> copy() {
    if (!put_text_on_clipboard() || !send_chord({VK_CONTROL, 'C'})) return std::nullopt;
    if (!pump_until([&] { return !IsWindowVisible(overlay_); }, 20s)) return std::nullopt;
    auto dib = clipboard_dib();
    if (!dib || dib->picture.width != uint32_t(kSelected.right - kSelected.left) ||
        dib->picture.height != uint32_t(kSelected.bottom - kSelected.top)) {
      return std::nullopt;
    }
    return std::move(dib->picture);
  }

  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

TEST_F(Masking, CtrlMCoversTheFindingsKeepsTheFilesAndCtrlZUncovers) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  ASSERT_NO_FATAL_FAILURE(select());
  ASSERT_TRUE(mask(1)) << program_->error_output();
  const auto masked = copy();
  ASSERT_TRUE(masked) << program_->error_output();
  EXPECT_EQ(masked_mismatch(*masked), "");

  // The kept files: the picture searched, the marked copy and the report.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kept())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  const std::string name = files[1].stem().string();
  EXPECT_TRUE(std::regex_match(name, std::regex("mask-[0-9]{13}"))) << name;
  EXPECT_EQ(files[0].filename().string(), name + ".masked.png");
  EXPECT_EQ(files[2].filename().string(), name + ".txt");
  EXPECT_EQ(read_file(files[2]), kReport);
  const auto searched = decode_with_wic(files[1]);
  ASSERT_TRUE(searched);
  EXPECT_EQ(pattern_mismatch(*searched, {kSelected.left, kSelected.top}), "");
  const auto marked = decode_with_wic(files[0]);
  ASSERT_TRUE(marked);
  const uint8_t* corner = marked->pixels.data() + (7 * std::size_t(marked->width) + 47) * 4;
  EXPECT_EQ(RGB(corner[2], corner[1], corner[0]), RGB(230, 40, 40));

  // One Ctrl+Z takes every rectangle of the run away.
  ASSERT_NO_FATAL_FAILURE(select());
  ASSERT_TRUE(mask(2)) << program_->error_output();
  ASSERT_TRUE(send_chord({VK_CONTROL, 'Z'}));
  const auto uncovered = copy();
  ASSERT_TRUE(uncovered) << program_->error_output();
  EXPECT_EQ(pattern_mismatch(*uncovered, {kSelected.left, kSelected.top}), "");
}

TEST_F(Masking, WithoutARecogniserTheEditorStaysAndNothingIsKept) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  ASSERT_NO_FATAL_FAILURE(select());
  ASSERT_TRUE(send_chord({VK_CONTROL, 'M'}));
  pump_for(2s);
  EXPECT_TRUE(IsWindowVisible(overlay_));
  const auto copied = copy();  // idle again: the copy goes through and closes the editor
  ASSERT_TRUE(copied) << program_->error_output();
  EXPECT_EQ(pattern_mismatch(*copied, {kSelected.left, kSelected.top}), "");
  EXPECT_FALSE(fs::exists(kept()));
}

}  // namespace
}  // namespace tessivo::e2e

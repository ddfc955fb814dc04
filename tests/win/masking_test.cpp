// The masking thread under Wine: without a recogniser the run ends with the fixed text and
// keeps nothing; with the stand-in recogniser the rectangles arrive in the editor's
// coordinates and SCREENSHOT_MASKING_KEEP's folder gets the three files, read back as another
// program would (the pictures through WIC).
#include "win/masking/masking.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../e2e/pictures.h"
#include "../support/test_support.h"
#include "mask/masking_dump.h"
#include "ocr_stand_in.h"
#include "shell_fixtures.h"
#include "win/overlay/overlay.h"
#include "win/overlay/overlay_results.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr IntRect kSelection{500, 300, 700, 360};

// 200 x 60 and opaque, every pixel different enough to show a shift.
Image picture() {
  Image image = Image::blank(200, 60);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
      p[0] = uint8_t(x), p[1] = uint8_t(y * 4), p[2] = uint8_t(x + y), p[3] = 255;
    }
  }
  return image;
}

// The picture is doubled for the recogniser: its boxes are in pixels of 400 x 120, and even,
// so that they come back exact. "anna@example.org" lies at (40, 0)-(100, 10) in the picture,
// 10 pixels high: a margin of 2, cut at the picture's top.
json mail_script() {
  return {{"profile", "en-US"},
          {"readings",
           {{"en-US",
             {{{"text", "mail anna@example.org"},
               {"words",
                {{{"text", "mail"}, {"box", {0, 0, 60, 20}}},
                 {{"text", "anna@example.org"}, {"box", {80, 0, 120, 20}}}}}}}}}}};
}
constexpr IntRect kFound{38, -2, 102, 12};     // in the picture
constexpr IntRect kMoved{538, 300, 602, 312};  // in the editor, clamped to the selection
constexpr char kReport[] =
    "Reading 1:\nmail anna@example.org\n"
    "  rules: e-mail anna@example.org\n"
    "  the model isn't downloaded\n";

struct Ran {
  MaskResult result = std::unexpected(Error::message("nothing posted"));
  std::string errors;  // the error stream meanwhile
};

// One run on a thread of its own, as the editor starts it; what it posted to the window.
Ran run_masking(const std::optional<fs::path>& keep) {
  const test::ScopedVariable variable(
      L"SCREENSHOT_MASKING_KEEP",
      keep ? std::optional<std::wstring>(keep->native()) : std::nullopt);
  const test::HiddenWindow window;
  Ran ran;
  ran.errors = test::error_stream_of([&] {
    std::thread(masking_thread, MaskJob{picture(), kSelection, window.get(), 77}).join();
  });
  MSG msg{};
  if (!PeekMessageW(&msg, window.get(), kMasksFound, kMasksFound, PM_REMOVE)) return ran;
  auto posted = take_posted_result(msg.message, msg.wParam, msg.lParam);
  if (!posted) return ran;
  auto& mask = std::get<OverlayResult::Mask>(posted->value);
  EXPECT_EQ(mask.run, 77u);
  if (mask.result) ran.result = std::move(*mask.result);
  return ran;
}

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A folder for the run's files beside the stand-in's own, out of its way.
fs::path out_beside(const StandIn& stand_in) {
  return stand_in.script_path().parent_path() / L"out";
}

class MaskingThread : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }  // for WIC
  void TearDown() override { CoUninitialize(); }
};

TEST_F(MaskingThread, WithoutARecogniserFailedWithTheFixedTextAndNothingKept) {
  const test::ScopedVariable off(L"TESSIVO_FAKE_OCR", std::nullopt);
  const fs::path kept = test::windows_path(test::fresh_dir()) / L"kept";
  const Ran ran = run_masking(kept);
  ASSERT_FALSE(ran.result);
  EXPECT_EQ(ran.result.error().text(), kNoRecognizer);
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_EQ(ran.errors, "");
}

TEST_F(MaskingThread, TheRectanglesArriveAndTheThreeFilesAreKept) {
  const StandIn stand_in(mail_script());
  const fs::path out = out_beside(stand_in);
  // Parents that do not exist yet; a folder outside ASCII.
  for (const fs::path& folder :
       {out / L"a" / L"b", out / L"r\u00e9sum\u00e9 \u65e5\u672c \U0001F600" / L"kept"}) {
    SCOPED_TRACE(narrow(folder.native()));
    const Ran ran = run_masking(folder);
    ASSERT_TRUE(ran.result) << ran.result.error().text();
    EXPECT_EQ(*ran.result, std::vector<IntRect>{kMoved});
    EXPECT_EQ(ran.errors, "");

    const auto files = files_in(folder);
    ASSERT_EQ(files.size(), 3u);
    const std::wstring name = files[0].stem().stem().native();  // mask-<ms>.masked.png
    EXPECT_TRUE(std::regex_match(narrow(name), std::regex("mask-[0-9]{13}"))) << narrow(name);
    EXPECT_EQ(files[0].filename().native(), name + L".masked.png");
    EXPECT_EQ(files[1].filename().native(), name + L".png");
    EXPECT_EQ(files[2].filename().native(), name + L".txt");

    const auto plain = e2e::decode_with_wic(files[1]);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, picture());
    const auto masked = e2e::decode_with_wic(files[0]);
    ASSERT_TRUE(masked);
    const std::vector<IntRect> found{kFound};
    EXPECT_EQ(*masked, mark_mask_rects(picture(), found));
    // The frame, cut at the picture's top: rows 0 and 11, columns 38 and 101.
    for (const auto& [x, y] : {std::pair{38, 5}, {101, 5}, {60, 0}, {60, 11}, {38, 0}, {101, 11}}) {
      const uint8_t* p = masked->pixels.data() + (std::size_t(y) * masked->width + x) * 4;
      EXPECT_EQ((std::vector<uint8_t>{p[2], p[1], p[0]}), (std::vector<uint8_t>{230, 40, 40}))
          << x << "," << y;
    }
    EXPECT_EQ(test::read_file(files[2]), kReport);
  }
}

TEST_F(MaskingThread, AFolderThatCannotBeMadePrintsOneLineAndTheRectanglesStillArrive) {
  const StandIn stand_in(mail_script());
  const fs::path out = out_beside(stand_in);
  fs::create_directories(out);
  const fs::path file = out / L"plain.txt";
  test::write_file(file, "a file");
  const Ran ran = run_masking(file / L"kept");
  ASSERT_TRUE(ran.result) << ran.result.error().text();
  EXPECT_EQ(*ran.result, std::vector<IntRect>{kMoved});
  EXPECT_TRUE(std::regex_match(ran.errors, std::regex("The masking wasn't kept: [^\n]+\n")))
      << ran.errors;
  EXPECT_EQ(files_in(out), std::vector<fs::path>{file});
}

}  // namespace
}  // namespace tessivo::win

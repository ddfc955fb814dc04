// Text recognition through our own declarations of Windows' recogniser, under Wine. Wine has
// none, so without the stand-in a reading ends with the fixed text; with the stand-in
// (tests/tools/win/fake_ocr, registered in the test prefix and scripted through
// TESSIVO_FAKE_OCR) a whole reading runs through the calls the program makes.
#include "win/ocr/winrt_ocr.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#include <gtest/gtest.h>
#include <objbase.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_support.h"
#include "ocr/ocr_bitmap.h"
#include "ocr_stand_in.h"
#include "shell_fixtures.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/ocr/ocr_abi.h"
#include "win/ocr/ocr_thread.h"
#include "win/overlay/overlay.h"
#include "win/overlay/overlay_results.h"
#include "win/shell/globalization_abi.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// --- The IIDs of the parameterized interfaces -----------------------------------------------

std::array<uint8_t, 20> sha1(std::string_view bytes) {
  std::array<uint8_t, 20> digest{};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0);
  BCryptHash(algorithm, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
             ULONG(bytes.size()), digest.data(), ULONG(digest.size()));
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return digest;
}

std::string guid_text(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// The documented derivation: a version-5 UUID, SHA-1 over the Windows Runtime's namespace
// {11f47ad5-7b73-42c0-abae-878b1e16adee} (in network order) and the type signature.
std::string signature_iid(const std::string& signature) {
  const uint8_t space[16] = {0x11, 0xf4, 0x7a, 0xd5, 0x7b, 0x73, 0x42, 0xc0,
                             0xab, 0xae, 0x87, 0x8b, 0x1e, 0x16, 0xad, 0xee};
  const auto d = sha1(std::string(reinterpret_cast<const char*>(space), 16) + signature);
  GUID g{};
  g.Data1 = uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3];
  g.Data2 = uint16_t(d[4] << 8 | d[5]);
  g.Data3 = uint16_t(((d[6] & 0x0F) | 0x50) << 8 | d[7]);
  g.Data4[0] = uint8_t((d[8] & 0x3F) | 0x80);
  for (int i = 1; i < 8; ++i) g.Data4[i] = d[8 + i];
  return guid_text(g);
}

std::string braced(const GUID& g) { return "{" + guid_text(g) + "}"; }

TEST(OcrAbi, ParameterizedIidsFollowFromTheirTypeSignatures) {
  const std::string vector_view = "pinterface({bbe1fa4c-b0e3-4583-baef-1f1b2e483e56};";
  const std::string operation = "pinterface({9fc2b0bb-e446-44e2-aa61-9cab8f636af2};";
  const std::string handler = "pinterface({fcdcf02c-e5d8-4478-915a-4d90b74b83a5};";
  // First the IID the program already relies on for the user's languages.
  ASSERT_EQ(signature_iid(vector_view + "string)"), guid_text(abi::kIidStringVectorView));

  const auto rc = [](const char* name, const GUID& default_interface) {
    return std::string("rc(") + name + ";" + braced(default_interface) + ")";
  };
  const std::string result = rc("Windows.Media.Ocr.OcrResult", abi::IOcrResult::iid);
  const std::pair<std::string, GUID> cases[] = {
      {vector_view + rc("Windows.Media.Ocr.OcrLine", abi::IOcrLine::iid) + ")",
       abi::IOcrLineVectorView::iid},
      {vector_view + rc("Windows.Media.Ocr.OcrWord", abi::IOcrWord::iid) + ")",
       abi::IOcrWordVectorView::iid},
      {vector_view + rc("Windows.Globalization.Language", abi::ILanguage::iid) + ")",
       abi::ILanguageVectorView::iid},
      {operation + result + ")", abi::IOcrResultOperation::iid},
      {handler + result + ")", abi::IOcrResultCompletedHandler::iid},
  };
  for (const auto& [signature, iid] : cases) {
    EXPECT_EQ(signature_iid(signature), guid_text(iid)) << signature;
  }
}

// --- Readings in this process ---------------------------------------------------------------

// Runs `f` on a thread of its own in the multithreaded apartment, as the program's workers do.
template <typename F>
auto in_mta(F f) -> decltype(f()) {
  std::optional<decltype(f())> out;
  std::thread([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    out.emplace(f());
    CoUninitialize();
  }).join();
  return std::move(*out);
}

Result<OcrReadings> read(const Image& picture) {
  return in_mta([&] {
    WinRtOcr platform;
    return recognize_text(picture, platform);
  });
}

json word(const std::string& text, std::array<float, 4> box) {
  return {{"text", text}, {"box", box}};
}

std::string hex_of(const std::vector<uint8_t>& bytes) {
  std::string out;
  char two[3];
  for (const uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

Image pattern(uint32_t w, uint32_t h) {
  Image image = Image::blank(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 37 + 5);
  return image;
}

TEST(WinRtOcr, WithoutTheStandInTheReadingEndsWithTheFixedText) {
  const test::ScopedVariable off(L"TESSIVO_FAKE_OCR", std::nullopt);
  const auto readings = read(Image::blank(30, 20));
  ASSERT_FALSE(readings);
  EXPECT_EQ(readings.error().text(), kNoRecognizer);
}

TEST(WinRtOcr, AReadingThroughTheRealCalls) {
  const std::string clef = "\xF0\x9D\x84\x9E";  // outside the Basic Multilingual Plane
  for (const int delay : {0, 150}) {            // completed before put_Completed, and well after it
    SCOPED_TRACE(delay);
    const StandIn stand_in(
        {{"profile", "en-US"},
         {"delay_ms", delay},
         {"readings",
          {{"en-US",
            {{{"text", clef + " clef"},
              {"words", {word(clef, {2, 4, 6, 8}), word("clef", {9.5f, 4, 7, 8.25f})}}},
             {{"text", "two"}, {"words", json::array()}}}}}}});
    const Image picture = pattern(4, 3);
    const auto readings = read(picture);
    ASSERT_TRUE(readings) << readings.error().text();
    ASSERT_EQ(readings->main.size(), 2u);
    EXPECT_FALSE(readings->latin);
    const OcrLine& line = readings->main[0];
    EXPECT_EQ(line.text, clef + " clef");
    ASSERT_EQ(line.words.size(), 2u);
    EXPECT_EQ(line.words[0].text, clef);
    // The bitmap was doubled: its boxes come back halved, rounded outward.
    EXPECT_EQ(line.words[0].rect, (IntRect{1, 2, 4, 6}));
    EXPECT_EQ(line.words[1].rect, (IntRect{4, 2, 9, 7}));
    EXPECT_EQ(readings->main[1].text, "two");

    const auto passes = stand_in.passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0]["engine"], "en-US");
    EXPECT_EQ(passes[0]["width"], 8);
    EXPECT_EQ(passes[0]["height"], 6);
    EXPECT_EQ(passes[0]["format"], abi::kPixelFormatBgra8);
    EXPECT_EQ(passes[0]["alpha"], abi::kAlphaModeIgnore);
    EXPECT_EQ(passes[0]["bytes"], hex_of(double_picture(picture).pixels));
  }
}

TEST(WinRtOcr, TheRecognizersLimitIsAskedFor) {
  struct Case {
    json limit;
    uint32_t bitmap_width;
  };
  const Case cases[] = {{6000, 2602}, {"fails", 1301}, {2600, 1301}};
  for (const Case& c : cases) {
    const StandIn stand_in({{"profile", "en-US"}, {"max_dimension", c.limit}});
    ASSERT_TRUE(read(Image::blank(1301, 2))) << c.limit;
    const auto passes = stand_in.passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0]["width"], c.bitmap_width) << c.limit;
  }
}

TEST(WinRtOcr, FailuresOfTheRecognizer) {
  struct Case {
    json script;
    std::string text;
  };
  const Case cases[] = {
      {{{"profile", "en-US"}, {"failures", {{"en-US", "0x80070005"}}}},
       "The text couldn't be read: " + hresult_error(HRESULT(0x80070005)).text()},
      {{{"profile", "en-US"}, {"failures", {{"en-US", "0x80070005"}}}, {"delay_ms", 50}},
       "The text couldn't be read: " + hresult_error(HRESULT(0x80070005)).text()},
      {{{"profile", "en-US"}, {"null_results", {"en-US"}}},
       "The text couldn't be read: 0x00000000"},
      {{{"profile", nullptr}}, kNoRecognizer},
  };
  for (const Case& c : cases) {
    const StandIn stand_in(c.script);
    const auto readings = read(Image::blank(10, 10));
    ASSERT_FALSE(readings) << c.script;
    EXPECT_EQ(readings.error().text(), c.text) << c.script;
  }
}

TEST(WinRtOcr, TheThreadPostsTheTextWithItsRun) {
  const StandIn stand_in({{"profile", "en-US"},
                          {"readings",
                           {{"en-US",
                             {{{"text", "first"}, {"words", json::array()}},
                              {{"text", "second"}, {"words", json::array()}}}}}}});
  const test::HiddenWindow window;
  std::thread(ocr_thread, Image::blank(20, 10), window.get(), uint64_t{41}).detach();
  MSG msg{};
  ASSERT_TRUE(test::wait_until(
      [&] { return PeekMessageW(&msg, window.get(), kTextRead, kTextRead, PM_REMOVE) != 0; }, 20s));
  auto posted = take_posted_result(msg.message, msg.wParam, msg.lParam);
  ASSERT_TRUE(posted);
  auto& text = std::get<OverlayResult::Text>(posted->value);
  EXPECT_EQ(text.run, 41u);
  ASSERT_TRUE(text.result);
  EXPECT_EQ(*text.result, TextReadResult("first\nsecond"));
}

// --- Readings in a child under another locale -----------------------------------------------

// Wine takes the user's languages from the Unix locale a process starts with, which a Windows
// parent cannot give its child: the probe is started through the Unix env.
// The probe's output goes into `folder`.
std::optional<json> probe_under(const wchar_t* locale, const std::optional<fs::path>& script,
                                const fs::path& folder) {
  wchar_t loader[MAX_PATH] = L"";
  if (GetEnvironmentVariableW(L"WINELOADER", loader, MAX_PATH) == 0) return std::nullopt;
  const fs::path probe =
      test::windows_path(fs::path(TESSIVO_BINARY_DIR) / "tests" / "ocr_probe.exe");
  const fs::path output = folder / L"probe.json";
  std::wstring command =
      L"/usr/bin/env -u TESSIVO_FAKE_OCR LANG=" + std::wstring(locale) + L" LC_ALL=" + locale;
  if (script) command += L" TESSIVO_FAKE_OCR=" + script->native();
  command += L" \"" + std::wstring(loader) + L"\" \"" + probe.native() + L"\" \"" +
             output.native() + L"\"";
  if (!test::run_child(command, {})) return json();
  if (!test::wait_until([&] { return test::read_file(output).ends_with('\n'); }, 30s)) {
    return json();
  }
  return json::parse(test::read_file(output));
}

TEST(WinRtOcr, UnderAGermanLocaleWithoutTheStandInTheSameFixedText) {
  const auto seen =
      probe_under(L"de_DE.UTF-8", std::nullopt, test::windows_path(test::fresh_dir()));
  if (!seen) GTEST_SKIP() << "the locale comes from the environment only under Wine";
  EXPECT_EQ((*seen)["tags"], json::array({"de-DE"}));
  EXPECT_EQ((*seen)["error"], kNoRecognizer);
}

TEST(WinRtOcr, UnderAJapaneseLocaleTwoReadingsAndTheEnglishLinesPreferred) {
  const std::string nihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
  const StandIn stand_in(
      {{"languages", {{"ja-JP", {{"script", "Jpan"}}}}},
       {"available", {"ja-JP", "en-US"}},
       {"readings",
        {{"ja-JP",
          {{{"text", nihongo}, {"words", {word(nihongo, {0, 0, 30, 10})}}},
           {{"text", "HeIlo wor1d"},
            {"words", {word("HeIlo", {0, 20, 20, 10}), word("wor1d", {22, 20, 20, 10})}}}}},
         {"en-US",
          {{{"text", "Hello world"},
            {"words", {word("Hello", {0, 21, 20, 9}), word("world", {22, 21, 20, 9})}}},
           {{"text", "elsewhere"}, {"words", {word("elsewhere", {0, 60, 30, 10})}}}}}}}});
  const auto seen =
      probe_under(L"ja_JP.UTF-8", stand_in.script_path(), stand_in.script_path().parent_path());
  if (!seen) GTEST_SKIP() << "the locale comes from the environment only under Wine";
  EXPECT_EQ((*seen)["tags"], json::array({"ja-JP"}));
  EXPECT_EQ((*seen)["main"], json::array({nihongo, "HeIlo wor1d"})) << *seen;
  EXPECT_EQ((*seen)["latin"], json::array({"Hello world", "elsewhere"})) << *seen;
  EXPECT_EQ((*seen)["text"], nihongo + "\nHello world") << *seen;
  const auto passes = stand_in.passes();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0]["engine"], "ja-JP");
  EXPECT_EQ(passes[1]["engine"], "en-US");
  EXPECT_EQ(passes[1]["bytes"], passes[0]["bytes"]);  // one bitmap for both readings
}

}  // namespace
}  // namespace tessivo::win

// ctest: desktop
// The language chooser in this process on the fake WebView2: its window and page, every way it
// ends going on to the keys window with the flag it was opened with, its failures, and the late
// callbacks of a chooser already gone.
#include "win/languages/languages.h"

#include <algorithm>

#include "../text/language_scope.h"
#include "base/embedded.h"
#include "browser_fixture.h"
#include "languages/chooser.h"
#include "page_window/placement.h"
#include "settings/file_text.h"
#include "win/app/app_state.h"
#include "win/base/text.h"
#include "win/guide/guide.h"
#include "win/keys/keys.h"
#include "win/shell/ui_language.h"

namespace tessivo::win {
namespace {

using nlohmann::json;
using Calls = std::vector<std::string>;

class Languages : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    file_ = test::windows_path(test::fresh_dir()) / L"settings.toml";
    test::write_file(file_, "width = 4\n");
    store_app_state(AppState{file_, std::nullopt,
                             std::make_shared<const Settings>(Settings::default_for(0)), nullptr,
                             std::nullopt, std::nullopt, SignedIn::unknown, std::nullopt});
  }
  void TearDown() override {
    languages_close();
    keys_close();
    drop_app_state();
    BrowserTest::TearDown();
  }
  HWND opened(bool onboarding) {
    languages_open(onboarding);
    settle();
    const HWND window = languages_window();
    EXPECT_NE(window, nullptr);
    clear_stub_calls();
    return window;
  }
  // The chain went on with the flag: with it the keys window opened (on a fake that fails it
  // ends at once, and so does the guide after it, saying so); without it neither window.
  void expect_keys_followed(bool onboarding, const std::string& context,
                            const std::string& said = "") {
    const bool guide =
        guide_window_open() || said.find("The presentation didn't open") != std::string::npos;
    if (onboarding) {
      EXPECT_TRUE(keys_window_open() || guide) << context;
    } else {
      EXPECT_FALSE(keys_window_open() || guide) << context;
    }
    keys_close();
    guide_close();
  }

  test::LanguageScope language_{0};
  std::filesystem::path file_;
};

TEST_F(Languages, OpensCentredWithItsPageAndAnswersReadyWithInit) {
  const HWND window = opened(true);
  ASSERT_TRUE(window);
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  EXPECT_STREQ(name, L"Tessivo.languages");
  wchar_t title[64] = L"";
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Tessivo");
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), LONG(WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(window_rect(window), page_window_placement(work_area_at({200, 200}), {760, 640}, 96));
  bool navigated = false;
  for (const auto& c : fake_.calls()) {
    if (c.name == "NavigateToString") {
      EXPECT_EQ(c.detail, std::string(*embedded::find("pages/languages.html")));
      navigated = true;
    }
    if (c.window == window && c.name == "put_DefaultBackgroundColor") {
      EXPECT_EQ(c.detail, "255,28,28,28");
    }
  }
  EXPECT_TRUE(navigated);

  // Opened again while open: nothing happens.
  languages_open(false);
  settle();
  EXPECT_EQ(languages_window(), window);
  const auto names = fake_.call_names(window);
  EXPECT_EQ(std::count(names.begin(), names.end(), "NavigateToString"), 1);

  // Not JSON, no type, an unknown type: nothing. "ready": the init message.
  for (const char* ignored : {"{", "[]", R"({"type": 1})", R"({"type": "size"})"})
    page_says(window, ignored);
  EXPECT_TRUE(page_messages(window).empty());
  page_says(window, R"({"type": "ready"})");
  EXPECT_EQ(page_messages(window), std::vector<json>{languages_init_message(current_language.load(),
                                                                            guess_ui_language())});
  EXPECT_EQ(stub_calls(), Calls{});
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(Languages, EveryEndGoesOnToTheKeysWithTheFlagAndWritesTheFile) {
  const struct {
    const char* name;
    std::function<void(HWND)> end;
    std::optional<std::string> language;  // the file's language key afterwards
  } ends[] = {
      {"close", [&](HWND w) { page_says(w, R"({"type": "close"})"); }, std::nullopt},
      {"close button", [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); }, std::nullopt},
      {"unknown code", [&](HWND w) { page_says(w, R"({"type": "choose", "language": "DE"})"); },
       std::nullopt},
      {"no code", [&](HWND w) { page_says(w, R"({"type": "choose"})"); }, std::nullopt},
      {"choice", [&](HWND w) { page_says(w, R"({"type": "choose", "language": "de"})"); }, "de"},
  };
  for (const auto& e : ends) {
    for (const bool onboarding : {true, false}) {
      current_language.store(0);
      test::write_file(file_, "width = 4\n");
      const HWND window = opened(onboarding);
      const std::string said = test::error_stream_of([&] { e.end(window); });
      EXPECT_EQ(said, "") << e.name;
      EXPECT_FALSE(IsWindow(window)) << e.name;
      EXPECT_FALSE(languages_window_open()) << e.name;
      EXPECT_TRUE(fake_.controller_closed(window)) << e.name;
      // Written, then the chain goes on.
      expect_keys_followed(onboarding, e.name);
      const std::string text = test::read_file(file_);
      EXPECT_NE(text.find(e.language ? "language = \"de\"" : "language = \"auto\""),
                std::string::npos)
          << e.name << ": " << text;
      EXPECT_EQ(current_language.load(), e.language ? *find_language("de") : 0) << e.name;
    }
  }
}

TEST_F(Languages, EveryFailureClosesSilentlyAndGoesOnWithTheFlag) {
  std::vector<std::string> slots = {"CreateCoreWebView2Controller",
                                    "put_Bounds",
                                    "put_DefaultBackgroundColor",
                                    "get_Settings",
                                    "put_AreDefaultContextMenusEnabled",
                                    "put_AreBrowserAcceleratorKeysEnabled",
                                    "add_WebMessageReceived",
                                    "NavigateToString",
                                    "MoveFocus"};
  for (const bool onboarding : {true, false}) {
    for (const auto& slot : slots) {
      fake_.clear_failures();
      fake_.fail_at_once(slot, E_ACCESSDENIED);
      clear_stub_calls();
      const std::string said = test::error_stream_of([&] {
        languages_open(onboarding);
        settle();
      });
      // (The spare browser window may report its own failure of the same slot.)
      EXPECT_EQ(said.find("language"), std::string::npos) << slot << ": " << said;
      EXPECT_FALSE(languages_window_open()) << slot;
      expect_keys_followed(onboarding, slot, said);
    }
    fake_.clear_failures();
    fake_.fail_later("CreateCoreWebView2Controller", E_FAIL);
    clear_stub_calls();
    const std::string said = test::error_stream_of([&] {
      languages_open(onboarding);
      settle();
    });
    EXPECT_FALSE(languages_window_open());
    expect_keys_followed(onboarding, "controller later", said);
  }
}

TEST_F(Languages, WithoutWebView2ItClosesAtOnceSilentlyAndGoesOnWithTheFlag) {
  for (const bool onboarding : {true, false}) {
    fake_.fail_at_once("CreateCoreWebView2EnvironmentWithOptions", E_FAIL);
    clear_stub_calls();
    const std::string said = test::error_stream_of([&] {
      languages_open(onboarding);
      settle();
    });
    EXPECT_EQ(said.find("language"), std::string::npos) << said;
    EXPECT_FALSE(languages_window_open());
    expect_keys_followed(onboarding, "no WebView2", said);
  }
}

TEST_F(Languages, AChooserClosedWhileItsEnvironmentIsMadeAsksForNothingMore) {
  languages_open(true);
  const HWND first = languages_window();
  languages_close();
  settle();
  EXPECT_TRUE(fake_.call_names(first).empty());
  EXPECT_EQ(stub_calls(), Calls{});
}

TEST_F(Languages, AStaleControllerIsClosedAndTheNewChooserSetUp) {
  opened(false);  // the environment exists now
  languages_close();
  languages_open(true);
  const HWND first = languages_window();
  languages_close();
  languages_open(false);
  const HWND second = languages_window();
  settle();
  EXPECT_NE(first, second);
  EXPECT_TRUE(fake_.controller_closed(first));
  const auto names = fake_.call_names(first);
  EXPECT_EQ(std::count(names.begin(), names.end(), "NavigateToString"), 0);
  EXPECT_TRUE(languages_window_open());
  EXPECT_EQ(stub_calls(), Calls{});
}

TEST_F(Languages, AFailedControllerOfAChooserAlreadyGoneDoesNothing) {
  opened(false);
  languages_close();
  fake_.fail_later("CreateCoreWebView2Controller", E_FAIL);
  languages_open(true);
  languages_close();
  settle();
  EXPECT_EQ(stub_calls(), Calls{});
}

}  // namespace
}  // namespace tessivo::win

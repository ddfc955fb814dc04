// ctest: desktop
// The answer card for real: where it stands, its keys, the clipboard, its ends, and the button
// that brings the hidden answer window forward.
#include "win/card/card.h"

#include "browser_fixture.h"
#include "card/card_layout.h"
#include "query/google.h"

namespace tessivo::win {
namespace {

const IntRect kSelection{100, 100, 300, 200};

class Card : public BrowserTest {
 protected:
  void TearDown() override {
    close_card();
    BrowserTest::TearDown();
  }

  // The letter with Ctrl held, as the text box reads the keyboard.
  static void press_with_ctrl(WPARAM key) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(text_box(), WM_KEYDOWN, key, 0);
    SendMessageW(text_box(), WM_CHAR, key - 'A' + 1, 0);  // what TranslateMessage makes of it
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  }

  static HWND card() { return FindWindowW(L"Tessivo.card", nullptr); }
  static HWND text_box() { return FindWindowExW(card(), nullptr, L"EDIT", nullptr); }

  // The window's hidden answer query runs (the window is made before the card, so that
  // making it does not pump messages while the card is open).
  void run_answer_query(HWND window) {
    store(window, request(QueryKind::Button, Mode::answer), std::string(kAiModeUrl), true,
          kSelection);
    fake_.raise_dom_content_loaded(window, fake_.navigation_id(window));
  }
};

TEST_F(Card, StandsBesideTheSelectionWithTheWaitingTextAndTheFocus) {
  card_create(kSelection);
  ASSERT_TRUE(card());
  RECT r{};
  GetWindowRect(card(), &r);
  if (GetDpiForWindow(card()) == 96) {
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.left, kSelection.right + 8);
    EXPECT_EQ(r.top, kSelection.top);
  }
  EXPECT_TRUE(IsWindowVisible(card()));
  wchar_t text[64]{};
  GetWindowTextW(text_box(), text, 64);
  EXPECT_EQ(std::wstring(text), L"Google is thinking\u2026");
  test::pump_for(50ms);
  EXPECT_EQ(GetForegroundWindow(), card());
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
  EXPECT_EQ(info.hwndFocus, text_box());
}

TEST_F(Card, CtrlCCopiesTheWholeTextWithCrLfOrOnlyTheSelection) {
  card_create(kSelection);
  set_card_text("first line\nsecond\r\nthird", false);
  test::pump_for(50ms);
  ASSERT_EQ(GetFocus(), text_box());
  press_with_ctrl('C');
  EXPECT_EQ(test::clipboard_unicode_text(), L"first line\r\nsecond\r\nthird");
  DWORD start = 1, end = 1;
  SendMessageW(text_box(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_EQ(start, end);  // the empty selection is back
  press_with_ctrl('A');
  SendMessageW(text_box(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_EQ(end - start, 25u);
  SendMessageW(text_box(), EM_SETSEL, 0, 5);
  press_with_ctrl('C');
  EXPECT_EQ(test::clipboard_unicode_text(), L"first");
}

TEST_F(Card, EscClosesItAndTheHiddenAnswerWindowGoesWithIt) {
  const HWND window = settled_window();
  card_create(kSelection);  // before the query, as the editor does
  run_answer_query(window);
  test::pump_for(50ms);
  ASSERT_TRUE(card());
  test::send_key(VK_ESCAPE);
  EXPECT_TRUE(test::pump_until([&] { return !card() && !IsWindow(window); }, 2s));
}

TEST_F(Card, LosingTheActivationClosesIt) {
  const HWND window = settled_window();
  card_create(kSelection);  // before the query, as the editor does
  run_answer_query(window);
  test::pump_for(50ms);
  ASSERT_TRUE(card());
  const auto other = test::make_pattern_window(0, {600, 300, 800, 500});
  SetForegroundWindow(other.get());
  EXPECT_TRUE(test::pump_until([&] { return !card() && !IsWindow(window); }, 2s));
}

TEST_F(Card, ASecondCardReplacesTheFirst) {
  card_create(kSelection);
  const HWND first = card();
  card_create({400, 400, 500, 500});
  test::pump_for(50ms);
  EXPECT_FALSE(IsWindow(first));
  ASSERT_TRUE(card());
  EXPECT_EQ(FindWindowExW(nullptr, card(), L"Tessivo.card", nullptr), nullptr);
}

TEST_F(Card, TheButtonShowsTheAnswerWindowThenTheCardClosesAndTheWindowStays) {
  const HWND window = settled_window();
  card_create(kSelection);  // before the query, as the editor does
  run_answer_query(window);
  set_card_text("An answer.", false);
  test::pump_for(50ms);
  ASSERT_TRUE(card());
  ASSERT_TRUE(IsWindow(window));
  RECT client{};
  GetClientRect(card(), &client);
  const UINT dpi = GetDpiForWindow(card());
  const CardSizes sizes = card_sizes(dpi);
  POINT on{client.right - sizes.margin - 3, client.bottom - sizes.button_height / 2 - 2};
  ClientToScreen(card(), &on);
  test::click_at(on);
  EXPECT_TRUE(test::pump_until([&] { return !card(); }, 2s));
  test::pump_for(100ms);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(with_browser_list(
      [&](BrowserWindowList& l) { return l.window_has_answer_card(handle_value(window)); }));
}

}  // namespace
}  // namespace tessivo::win

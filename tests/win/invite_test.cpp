// ctest: desktop
// The sign-in invitation in this process on the fake WebView2: the hidden popup beside the
// taskbar, its page set up invisible with the speech written in, shown without activation at
// the page's size, never the foreground window, its three messages, its failures (printed
// only), the stale callbacks, and the sign-in answers that open it.
#include "win/invite/invite.h"

#include <shellapi.h>

#include <algorithm>

#include "base/embedded.h"
#include "browser_fixture.h"
#include "invite/invite_card.h"
#include "query/google.h"
#include "win/base/text.h"

namespace tessivo::win {
namespace {

using nlohmann::json;

// The taskbar's edge and its monitor's work area, asked as the program asks.
struct Taskbar {
  std::optional<TaskbarEdge> edge;
  IntRect work;
};
Taskbar taskbar() {
  APPBARDATA data{};
  data.cbSize = sizeof data;
  Taskbar out;
  HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (SHAppBarMessage(ABM_GETTASKBARPOS, &data)) {
    const TaskbarEdge edges[] = {TaskbarEdge::left, TaskbarEdge::top, TaskbarEdge::right,
                                 TaskbarEdge::bottom};
    out.edge = data.uEdge < 4 ? edges[data.uEdge] : TaskbarEdge::bottom;
    monitor = MonitorFromRect(&data.rc, MONITOR_DEFAULTTOPRIMARY);
  }
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  out.work = {int32_t(info.rcWork.left), int32_t(info.rcWork.top), int32_t(info.rcWork.right),
              int32_t(info.rcWork.bottom)};
  return out;
}

IntRect rect_of(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
}

class Invitation : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    fake_.set_busy_probe([] { return browser_windows_borrowed() || invite_window_borrowed(); });
    (void)take_invite_pending();
  }
  void TearDown() override {
    invite_close();
    BrowserTest::TearDown();
  }

  // The invitation opened and its page set up.
  HWND opened() {
    invite_open();
    settle();
    const HWND window = invite_window();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(window && fake_.has_web_view(window));
    return window;
  }
  void page_says_settled(HWND window, const std::string& text) {
    page_says(window, text);
    settle();
  }
  std::vector<std::string> details(HWND window, std::string_view call) const {
    std::vector<std::string> out;
    for (const auto& c : fake_.calls_named(call)) {
      if (c.window == window) out.push_back(c.detail);
    }
    return out;
  }
};

TEST_F(Invitation, OpensHiddenBesideTheTaskbarWithItsSpeechWrittenIntoThePage) {
  const HWND window = opened();
  ASSERT_TRUE(window);
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  EXPECT_STREQ(name, L"Tessivo.invite");
  wchar_t title[64] = L"";
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Tessivo");
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_POPUP | WS_CAPTION), LONG(WS_POPUP));
  const LONG ex = GetWindowLongW(window, GWL_EXSTYLE);
  for (const LONG bit : {WS_EX_NOACTIVATE, WS_EX_TOOLWINDOW, WS_EX_TOPMOST}) {
    EXPECT_EQ(ex & bit, bit);
  }
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  const Taskbar bar = taskbar();
  EXPECT_EQ(rect_of(window), invite_box_at_open(bar.work, bar.edge));

  // The view invisible before the page, which is the embedded one with the speech; no focus.
  const auto calls = fake_.call_names(window);
  const auto at = [&](std::string_view c) {
    return std::find(calls.begin(), calls.end(), c) - calls.begin();
  };
  ASSERT_LT(at("put_IsVisible"), at("NavigateToString"));
  EXPECT_EQ(details(window, "put_IsVisible"), std::vector<std::string>{"0"});
  EXPECT_EQ(count_in(window, "MoveFocus"), 0u);
  EXPECT_EQ(details(window, "put_DefaultBackgroundColor"),
            std::vector<std::string>{"255,32,32,32"});
  const auto document = details(window, "NavigateToString");
  ASSERT_EQ(document.size(), 1u);
  EXPECT_EQ(document[0],
            invite_document(*embedded::find("pages/invite.html"), current_invite_speech()));
  EXPECT_EQ(document[0].find("{{speech}}"), std::string::npos);

  // Opened again: the same one, nothing made twice.
  invite_open();
  settle();
  EXPECT_EQ(invite_window(), window);
  EXPECT_EQ(count_in(window, "NavigateToString"), 1u);
}

TEST_F(Invitation, SizeShowsItAtThePagesSizeAndNeitherThatNorAClickTakesTheFocus) {
  // The user's window, active.
  UniqueWindow user(CreateWindowExW(0, L"STATIC", L"user", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                    100, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr),
                                    nullptr));
  ASSERT_TRUE(user);
  SetForegroundWindow(user.get());
  test::pump_until([&] { return GetForegroundWindow() == user.get(); }, 2s);
  ASSERT_EQ(GetForegroundWindow(), user.get());

  const HWND window = opened();
  fake_.clear_calls();
  const json size = {{"type", "size"}, {"width", 379.2}, {"height", 141}};
  page_says_settled(window, size.dump());
  EXPECT_TRUE(IsWindowVisible(window));
  const Taskbar bar = taskbar();
  EXPECT_EQ(rect_of(window), invite_box_after_size(bar.work, bar.edge, 96, size));
  EXPECT_EQ(rect_of(window).width(), 380);
  EXPECT_EQ(details(window, "put_IsVisible"), std::vector<std::string>{"1"});
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(GetForegroundWindow(), user.get());

  // A click on the card: the popup answers that it is not to be activated.
  EXPECT_EQ(
      SendMessageW(window, WM_MOUSEACTIVATE, WPARAM(window), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
      MA_NOACTIVATE);
  const IntRect r = rect_of(window);
  test::click_at({LONG(r.left + r.width() / 2), LONG(r.top + r.height() / 2)});
  test::pump_for(300ms);
  EXPECT_EQ(GetForegroundWindow(), user.get());
  EXPECT_NE(GetActiveWindow(), window);

  // "later" ends it with its controller.
  page_says_settled(window, R"({"type": "later"})");
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(invite_window(), nullptr);
  EXPECT_TRUE(fake_.controller_closed(window));
  EXPECT_EQ(GetForegroundWindow(), user.get());
}

TEST_F(Invitation, SignInClosesItAndOpensTheAccountPageInABrowserWindow) {
  const HWND window = opened();
  const std::size_t hosts = fake_.hosts().size();
  page_says_settled(window, R"({"type": "signIn"})");
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(invite_window(), nullptr);
  ASSERT_GT(fake_.hosts().size(), hosts);
  const HWND browser = fake_.hosts().back();
  EXPECT_EQ(navigations(browser), std::vector<std::string>{std::string(kAccountPageUrl)});
  EXPECT_TRUE(IsWindowVisible(browser));
}

TEST_F(Invitation, OtherMessagesChangeNothingAndSizeAfterTheEndDoesNothing) {
  const HWND window = opened();
  for (const char* text : {"not json", "[1]", R"({"kind": "later"})", R"({"type": 3})",
                           R"({"type": "close"})", R"({"type": "ready"})"}) {
    page_says(window, text);
    EXPECT_TRUE(IsWindow(window)) << text;
    EXPECT_FALSE(IsWindowVisible(window)) << text;
  }
  // WM_CLOSE ends it too.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  // A late "size" reaches nothing: no window appears.
  const HWND again = opened();
  fake_.raise_web_message(window, L"{\"type\": \"size\"}");
  settle();
  EXPECT_FALSE(IsWindowVisible(again));
}

TEST_F(Invitation, EachFailureIsPrintedOnlyAndEndsIt) {
  for (const char* slot : {"CreateCoreWebView2Controller", "put_Bounds", "put_IsVisible",
                           "NavigateToString", "add_WebMessageReceived"}) {
    fake_.clear_failures();
    fake_.fail_at_once(slot, E_ACCESSDENIED);
    HWND window = nullptr;
    const std::string said = test::error_stream_of([&] {
      invite_open();
      window = invite_window();
      settle();
    });
    EXPECT_NE(said.find("The invitation to sign in to Google didn't open: "), std::string::npos)
        << slot << ": " << said;
    EXPECT_FALSE(window && IsWindow(window)) << slot;
    EXPECT_EQ(invite_window(), nullptr) << slot;
  }
  fake_.clear_failures();
  fake_.fail_later("CreateCoreWebView2Controller", E_FAIL);
  const std::string said = test::error_stream_of([&] {
    invite_open();
    settle();
  });
  EXPECT_NE(said.find("The invitation to sign in to Google didn't open: "), std::string::npos)
      << said;
  EXPECT_EQ(invite_window(), nullptr);
}

TEST_F(Invitation, LateCallbacksOfAnEndedInvitationLeaveTheOpenOneAlone) {
  // Ended while the environment is being made: no controller is asked for.
  invite_open();
  HWND first = invite_window();
  ASSERT_TRUE(first);
  invite_close();
  settle();
  EXPECT_EQ(count_in(first, "CreateCoreWebView2Controller"), 0u);

  // Ended and opened again before the first controller came, whose Close then fails: it is
  // only released, and the second invitation is set up and stays.
  invite_open();
  first = invite_window();
  invite_close();
  invite_open();
  const HWND second = invite_window();
  fake_.fail_at_once("Close", E_FAIL);
  const std::string said = test::error_stream_of([&] { settle(); });
  fake_.clear_failures();
  EXPECT_NE(first, second);
  EXPECT_EQ(count_in(first, "NavigateToString"), 0u);
  EXPECT_EQ(count_in(second, "NavigateToString"), 1u);
  EXPECT_EQ(invite_window(), second);
  EXPECT_TRUE(IsWindow(second));
  EXPECT_EQ(said.find("didn't open"), std::string::npos) << said;
}

TEST_F(Invitation, TheStartUpAnswerOpensItWhenNobodyIsSignedInAndNoChainWindowIsOpen) {
  std::string said = test::error_stream_of([] { on_sign_in_state_at_start(true); });
  EXPECT_NE(said.find("Signed in to Google."), std::string::npos) << said;
  EXPECT_EQ(invite_window(), nullptr);

  // Later answers never open it.
  on_sign_in_state(false);
  settle();
  EXPECT_EQ(invite_window(), nullptr);

  clear_stub_calls();
  said = test::error_stream_of([] { on_sign_in_state_at_start(false); });
  EXPECT_NE(said.find("Not signed in to Google: the program invites to sign in."),
            std::string::npos)
      << said;
  settle();
  const HWND window = invite_window();
  ASSERT_TRUE(window);
  EXPECT_FALSE(take_invite_pending());  // opened at once, nothing left for the chain

  // A later answer leaves the open invitation as it is.
  on_sign_in_state(true);
  settle();
  EXPECT_EQ(invite_window(), window);
}

}  // namespace
}  // namespace tessivo::win

#include "win/guide/guide.h"

#include <optional>
#include <string>

#include "guide/guide_page.h"
#include "query/google.h"
#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/browser/browser_windows.h"
#include "win/hotkey/hotkey.h"
#include "win/invite/invite.h"
#include "win/page_window/page_window.h"
#include "win/preferences/preferences.h"

namespace tessivo::win {
namespace {

constexpr WindowSize kGuideWindowSize{960, 600};

GuideLanguage language_now() {
  return current_guide_language(key_left_of_1_label(current_language.load()));
}

void report(const Error& error) {
  notify_error(translate("The presentation didn't open"), window_failure_text(error));
}

// The user closed the guide: an invitation that waited for the end of the chain opens now,
// unless someone signed in meanwhile.
void closed_by_user() {
  guide_close();
  if (guide_invitation_due(take_invite_pending(), google_signed_in())) invite_open();
}

PageWindow& frame() {
  thread_local PageWindow made(
      PageWindowValues{
          .class_name = L"Tessivo.guide",
          .procedure = guide_window_proc,
          .background = RGB(0x1C, 0x1C, 0x1C),
          .style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
          .size = kGuideWindowSize,
          .notify_on_move = true,
      },
      PageWindowHooks{
          .title = guide_window_title,
          .document = [] { return guide_document().value_or(std::string()); },
          .on_message = on_guide_message,
          .failed = guide_failed,
          .no_environment =
              [] {
                guide_close();
                notify_error(translate("The presentation didn't open"),
                             translate("WebView2 didn't start."));
              },
          .close_requested = [](HWND) { closed_by_user(); },
      });
  return made;
}

}  // namespace

void guide_open() { frame().open(); }

void guide_close() { frame().close(); }

void guide_refresh() {
  const HWND window = frame().window();
  if (!window) return;
  SetWindowTextW(window, wide(guide_window_title()).c_str());
  guide_post(guide_settings_message(*current_settings(), language_now()));
}

bool guide_window_open() { return frame().is_open(); }

void guide_push_account(bool signed_in) {
  guide_post({{"type", "account"}, {"signedIn", signed_in}});
}

void guide_post(const nlohmann::json& message) { frame().post(message); }

LRESULT CALLBACK guide_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return frame().window_proc(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

void on_guide_message(std::string_view text) {
  const std::optional<std::string> type = guide_message_type(text);
  if (!type) return;
  if (*type == "ready") {
    guide_post(guide_init_message(*current_settings(), google_signed_in(), language_now()));
  } else if (*type == "close") {
    closed_by_user();
  } else if (*type == "settings") {
    settings_open();
  } else if (*type == "account") {
    if (auto opened = open_browser_window(kAccountPageUrl); !opened)
      notify_google_window_failure(opened.error());
  }
}

void guide_failed(const Error& error) {
  guide_close();
  report(error);
}

HWND guide_window() { return frame().window(); }
bool guide_window_borrowed() { return frame().borrowed(); }

}  // namespace tessivo::win

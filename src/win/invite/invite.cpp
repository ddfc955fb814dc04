#include "win/invite/invite.h"

#include <shellapi.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "base/embedded.h"
#include "invite/invite_card.h"
#include "query/google.h"
#include "text/fill.h"
#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/base/dwm.h"
#include "win/browser/browser.h"
#include "win/guide/guide.h"
#include "win/keys/keys.h"
#include "win/languages/languages.h"
#include "win/page_window/page_window.h"
#include "win/preferences/preferences.h"

namespace tessivo::win {
namespace {

// Set by the start-up answer while a window of the first-run chain is open; taken at its end.
thread_local bool invite_pending = false;

LRESULT CALLBACK invite_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void on_invite_message(std::string_view text);

void report_failure(const Error& error) {
  print_error_line(
      fill("The invitation to sign in to Google didn't open: {}", {{"{}", error.text()}}));
  invite_close();
}

struct TaskbarPlace {
  std::optional<TaskbarEdge> edge;  // none: the shell did not say
  IntRect work;
};

// The taskbar's edge and the work area of its monitor (the primary one when none holds it).
TaskbarPlace taskbar_place() {
  APPBARDATA data{};
  data.cbSize = sizeof data;
  TaskbarPlace place;
  HMONITOR monitor = nullptr;
  if (SHAppBarMessage(ABM_GETTASKBARPOS, &data)) {
    switch (data.uEdge) {
      case ABE_LEFT:
        place.edge = TaskbarEdge::left;
        break;
      case ABE_TOP:
        place.edge = TaskbarEdge::top;
        break;
      case ABE_RIGHT:
        place.edge = TaskbarEdge::right;
        break;
      default:
        place.edge = TaskbarEdge::bottom;
        break;
    }
    monitor = MonitorFromRect(&data.rc, MONITOR_DEFAULTTOPRIMARY);
  } else {
    monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  }
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    place.work = {int32_t(info.rcWork.left), int32_t(info.rcWork.top), int32_t(info.rcWork.right),
                  int32_t(info.rcWork.bottom)};
  } else {
    place.work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return place;
}

std::string document() {
  return invite_document(embedded::find("pages/invite.html").value_or(""), current_invite_speech());
}

void window_attributes(HWND window) {
  const DWORD corners = kDwmCornerRound;
  DwmSetWindowAttribute(window, kDwmWindowCornerPreference, &corners, sizeof corners);
  const COLORREF border = RGB(0x40, 0x40, 0x40);
  DwmSetWindowAttribute(window, kDwmBorderColor, &border, sizeof border);
}

std::optional<LRESULT> own_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // a click leaves the focus where the user has it
    case WM_DPICHANGED:
      return DefWindowProcW(window, message, wparam, lparam);  // "size" places the card
    default:
      return std::nullopt;
  }
}

PageWindow& frame() {
  thread_local PageWindow made(
      PageWindowValues{
          .class_name = L"Tessivo.invite",
          .procedure = invite_window_proc,
          .background = RGB(0x20, 0x20, 0x20),
          .style = WS_POPUP,
          .ex_style = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
          .show = false,
          .foreground = false,
          .icons = false,
          .move_focus = false,
          .visible_before_navigation = false,
      },
      PageWindowHooks{
          .title = [] { return std::string("Tessivo"); },
          .document = document,
          .on_message = on_invite_message,
          .failed = report_failure,
          .no_environment = [] { invite_close(); },
          .opened_again = [](HWND) {},
          .placement =
              [](const IntRect&, uint32_t) {
                const TaskbarPlace place = taskbar_place();
                return invite_box_at_open(place.work, place.edge);
              },
          .window_attributes = window_attributes,
          .message = own_message,
      });
  return made;
}

void show_at_page_size(const nlohmann::json& message) {
  const HWND window = frame().window();
  if (!window) return;
  const TaskbarPlace place = taskbar_place();
  const IntRect box =
      invite_box_after_size(place.work, place.edge, GetDpiForWindow(window), message);
  SetWindowPos(window, HWND_TOPMOST, box.left, box.top, int(box.width()), int(box.height()),
               SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  frame().set_view_visible(true);
}

void open_sign_in_page() {
  invite_close();
  if (auto opened = open_browser_window(kAccountPageUrl); !opened) {
    notify_error(translate("The Google window didn't open"), opened.error().text());
  }
}

void on_invite_message(std::string_view text) {
  const auto message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return;
  const std::string& name = type->get_ref<const std::string&>();
  if (name == "later") {
    invite_close();
  } else if (name == "size") {
    show_at_page_size(message);
  } else if (name == "signIn") {
    open_sign_in_page();
  }
}

LRESULT CALLBACK invite_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return frame().window_proc(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Both answers: stored, and told to the pages that show the account.
void store_answer(bool signed_in) {
  set_google_signed_in(signed_in ? SignedIn::yes : SignedIn::no);
  push_account(signed_in);
  guide_push_account(signed_in);
}

}  // namespace

void invite_open() { frame().open(); }

void invite_close() { frame().close(); }

HWND invite_window() { return frame().window(); }
bool invite_window_borrowed() { return frame().borrowed(); }

bool take_invite_pending() { return std::exchange(invite_pending, false); }

void on_sign_in_state_at_start(bool signed_in) {
  store_answer(signed_in);
  if (signed_in) {
    print_error_line("Signed in to Google.");
    return;
  }
  print_error_line("Not signed in to Google: the program invites to sign in.");
  const bool chain_open = guide_window_open() || languages_window_open() || keys_window_open();
  switch (start_invite(signed_in, chain_open)) {
    case StartInvite::open_now:
      invite_open();
      break;
    case StartInvite::pending:
      invite_pending = true;
      break;
    case StartInvite::none:
      break;
  }
}

void on_sign_in_state(bool signed_in) { store_answer(signed_in); }

}  // namespace tessivo::win

#include "win/app/main_window.h"

#include <utility>

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/messages.h"
#include "win/app/notices.h"
#include "win/app/settings_in_force.h"
#include "win/browser/browser.h"
#include "win/guide/guide.h"
#include "win/hotkey/hotkey.h"
#include "win/invite/invite.h"
#include "win/keys/keys.h"
#include "win/languages/languages.h"
#include "win/models/models.h"
#include "win/overlay/overlay.h"
#include "win/preferences/preferences.h"
#include "win/record/record.h"
#include "win/recorded/recorded.h"
#include "win/shell/open.h"
#include "win/shell/paths.h"
#include "win/tray/site_page.h"
#include "win/tray/tray_icon.h"
#include "win/tray/tray_menu.h"
#include "win/update/update.h"

namespace tessivo::win {
namespace {

constexpr UINT_PTR kLayoutTimer = 18507;

// The hotkey ends a running recording instead of taking a screenshot.
CaptureAction capture_action = start_capture;
StopAction stop_action = stop_recording;

void capture_or_stop_recording() {
  if (!stop_action()) capture_action();
}

void on_destroy(HWND window) {
  if (auto tray = take_tray_icon()) tray->remove();
  settings_close();
  guide_close();
  languages_close();
  keys_close();
  invite_close();
  stop_action();
  close_recorded_window();
  close_all_browser_windows();
  clean_temp_folder(0);
  unregister_hotkey(window);  // also stops the layout timer
  PostQuitMessage(0);
}

void on_timer(HWND window, UINT_PTR id) {
  if (id == kWatcherTimer) {
    settings_watcher_tick();
    follow_keyboard_layout(window);
  } else if (id == kLayoutTimer) {
    follow_keyboard_layout(window);
  } else if (id == kUpdateTimer) {
    update_tick();
  }
}

void show_menu(HWND window) {
  // Own copies: the menu runs a modal loop that dispatches messages here again.
  const std::shared_ptr<const Settings> settings = current_settings();
  const std::optional<std::string> update = update_menu_text();
  const auto update_text = update ? std::optional<std::string_view>(*update) : std::nullopt;
  switch (show_tray_menu(window, settings->hotkey, update_text)) {
    case TrayMenuCommand::Screenshot:
      capture_or_stop_recording();
      break;
    case TrayMenuCommand::Settings:
      settings_open();
      break;
    case TrayMenuCommand::Guide:
      guide_open();
      break;
    case TrayMenuCommand::Update:
      install_update_from_menu();
      break;
    case TrayMenuCommand::Support:
      open_site_page("/support");
      break;
    case TrayMenuCommand::Exit:
      DestroyWindow(window);
      break;
    case TrayMenuCommand::None:
      break;
  }
}

void open_balloon_file() {
  const auto path = balloon_click_path();
  if (!path) return;
  if (auto opened = open_folder_and_select(*path); !opened) {
    notify_error(translate("The folder didn't open"), opened.error().text());
  }
}

void on_tray(HWND window, LPARAM event) {
  switch (static_cast<UINT>(event)) {
    case WM_LBUTTONUP:
      capture_or_stop_recording();
      break;
    case WM_RBUTTONUP:
      show_menu(window);
      break;
    case NIN_BALLOONUSERCLICK:
      open_balloon_file();
      break;
    default:
      break;
  }
}

// False for the messages left to DefWindowProcW.
bool handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      on_destroy(window);
      return true;
    case WM_TIMER:
      if (wparam != kWatcherTimer && wparam != kLayoutTimer && wparam != kUpdateTimer) {
        return false;
      }
      on_timer(window, wparam);
      return true;
    case WM_HOTKEY:
      capture_or_stop_recording();
      return true;
    case AppMessage::kTrayCallback:
      on_tray(window, lparam);
      return true;
    case AppMessage::kUpdateResult:
      on_update_result(reinterpret_cast<UpdateReport*>(lparam));
      return true;
    case AppMessage::kModelStatus:
      on_model_status(wparam != 0);
      return true;
    case AppMessage::kOpenLanguages:
      if (!languages_window_open() && !keys_window_open()) languages_open(true);
      return true;
    case AppMessage::kRecordingEvent:
      on_recording_event(reinterpret_cast<RecordingEvent*>(lparam));
      return true;
    default:
      break;
  }
  if (message != 0 && message == taskbar_created_message()) {
    add_tray_icon_again();
    return true;
  }
  return false;
}

}  // namespace

UINT taskbar_created_message() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

CaptureAction set_capture_action(CaptureAction action) {
  return std::exchange(capture_action, action);
}

StopAction set_stop_action(StopAction action) { return std::exchange(stop_action, action); }

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    if (handle(window, message, wparam, lparam)) return 0;
  } catch (...) {
    // Out of memory in a handler: the message is dropped, the program goes on.
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tessivo::win

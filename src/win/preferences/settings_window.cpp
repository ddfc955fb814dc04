#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "base/embedded.h"
#include "base/utf.h"
#include "hotkey/registration.h"
#include "page_window/placement.h"
#include "preferences/settings_protocol.h"
#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/app/settings_in_force.h"
#include "win/base/error.h"
#include "win/browser/browser.h"
#include "win/hotkey/hotkey.h"
#include "win/invite/invite.h"
#include "win/page_window/page_window.h"
#include "win/preferences/preferences.h"
#include "win/preferences/settings_host.h"
#include "win/shell/dialogs.h"
#include "win/shell/open.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

// What the settings window keeps besides the frame's record; reset whenever a window is
// stored or closed.
struct SettingsExtras {
  std::optional<std::u16string> pending_folder;
  bool capturing = false;
};

thread_local SettingsExtras extras;

void report_failure(const Error& error) {
  notify_error(translate("The settings didn't open"), error.text());
}

// Without WebView2 the settings file opens in Notepad instead.
void open_file_instead() {
  settings_close();
  const std::filesystem::path file = app_state_settings_path().value_or(build_settings_path());
  if (auto opened = open_in_notepad(file); !opened) report_failure(opened.error());
}

void show_folder_dialog(HWND window) {
  std::optional<std::u16string> start = std::exchange(extras.pending_folder, std::nullopt);
  if (!start) return;
  const auto chosen = pick_folder(window, to_utf8(*start));
  if (!chosen) return;
  settings_post({{"type", "folder"}, {"path", to_utf8(units_of(chosen->native()))}});
}

std::optional<LRESULT> own_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

PageWindow& frame() {
  thread_local PageWindow made(
      PageWindowValues{
          .class_name = L"Tessivo.settings",
          .procedure = settings_window_proc,
          .background = RGB(0x20, 0x20, 0x20),
          .style = WS_OVERLAPPEDWINDOW,
          .size = kSettingsWindowSize,
          .default_context_menus = true,  // the page allows them only in text fields
          .notify_on_move = true,
      },
      PageWindowHooks{
          .title = [] { return settings_window_title(); },
          .document =
              [] { return std::string(embedded::find("pages/settings.html").value_or("")); },
          .on_message =
              [](std::string_view text) { on_settings_message(settings_page_host(), text); },
          .failed = report_failure,
          .no_environment = open_file_instead,
          .opened =
              [](HWND) {
                extras = {};
                query_google_sign_in(on_sign_in_state);
              },
          .close_requested =
              [](HWND window) {
                if (!frame().has_controller()) {
                  settings_close();
                  return;
                }
                settings_post({{"type", "close"}});
                SetTimer(window, kSettingsCloseTimer, 1000, nullptr);
              },
          .closing =
              [] {
                const bool capturing = std::exchange(extras, {}).capturing;
                if (capturing) set_hotkey_suspended(HotkeyHolder::SettingsPage, false);
              },
          .message = own_message,
      });
  return made;
}

std::optional<LRESULT> own_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      const WindowSize least = minimum_track_size(kSettingsMinimumSize, GetDpiForWindow(window));
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {least.width, least.height};
      return 0;
    }
    case WM_TIMER:
      if (wparam != kSettingsCloseTimer) return std::nullopt;
      settings_close();
      return 0;
    case kSettingsPickFolder:
      show_folder_dialog(window);
      return 0;
    default:
      (void)lparam;
      return std::nullopt;
  }
}

}  // namespace

void settings_open() {
  const bool changed = sync_autostart();
  if (frame().is_open() && changed) push_settings();
  frame().open();
}

void settings_close() { frame().close(); }

LRESULT CALLBACK settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return frame().window_proc(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

void settings_post(const nlohmann::json& message) { frame().post(message); }

void settings_failed(const Error& error) { report_failure(error); }

HWND settings_window() { return frame().window(); }
bool settings_window_borrowed() { return frame().borrowed(); }

std::optional<bool> swap_settings_capturing(bool on) {
  if (!frame().is_open()) return std::nullopt;
  return std::exchange(extras.capturing, on);
}

void set_pending_folder(std::u16string start) {
  const HWND window = frame().window();
  if (!window) return;
  extras.pending_folder = std::move(start);
  PostMessageW(window, kSettingsPickFolder, 0, 0);
}

}  // namespace tessivo::win

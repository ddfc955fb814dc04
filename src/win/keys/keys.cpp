#include "win/keys/keys.h"

#include <optional>
#include <string>

#include "base/embedded.h"
#include "keys/keys_page.h"
#include "page_window/placement.h"
#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/base/error.h"
#include "win/guide/guide.h"
#include "win/hotkey/hotkey.h"
#include "win/invite/invite.h"
#include "win/page_window/page_window.h"
#include "win/shell/open.h"

namespace tessivo::win {
namespace {

using nlohmann::json;

constexpr wchar_t kKeyboardKey[] = L"Control Panel\\Keyboard";
constexpr wchar_t kSnippingValue[] = L"PrintScreenKeyForSnippingEnabled";

// Set while keys_open makes the window: a failure before the record is stored is the
// window's own, one after it ends the page.
thread_local bool opening = false;

PageWindow& frame();

void failed(const Error& error) {
  if (frame().is_open()) {
    finish_keys(std::nullopt);
  } else if (opening) {
    print_error_line("The choice of the keys didn't open: " + error.text());
    guide_open();  // the chain goes on; the hotkey was never held
  }
}

PageWindow& frame() {
  thread_local PageWindow made(
      PageWindowValues{
          .class_name = L"Tessivo.keys",
          .procedure = keys_window_proc,
          .background = RGB(0x1C, 0x1C, 0x1C),
          .style = WS_CAPTION | WS_SYSMENU,
          .size = kKeysWindowSize,
      },
      PageWindowHooks{
          .title = [] { return std::string("Tessivo"); },
          .document = [] { return std::string(embedded::find("pages/keys.html").value_or("")); },
          .on_message =
              [](std::string_view text) {
                try {
                  on_keys_message(text);
                } catch (...) {  // nothing crosses the view's callback
                }
              },
          .failed = failed,
          .no_environment =
              [] {
                // Only the window that asked: a later answer finds it ended already.
                if (frame().is_open()) finish_keys(std::nullopt);
              },
          .opened_again = [](HWND) {},
          // Pressing the capture hotkey here only chooses it; finish_keys lets go.
          .opened = [](HWND) { set_hotkey_suspended(HotkeyHolder::KeysWindow, true); },
          .close_requested = [](HWND) { finish_keys(std::nullopt); },
      });
  return made;
}

std::optional<std::uint32_t> read_snipping_switch() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kKeyboardKey, kSnippingValue, RRF_RT_REG_DWORD, nullptr,
                   &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

// Windows' switch to 0, and every window told that the keyboard settings changed.
Result<void> give_print_screen_to_programs() {
  HKEY key = nullptr;
  if (const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, kKeyboardKey, 0, KEY_SET_VALUE, &key);
      opened != ERROR_SUCCESS) {
    return std::unexpected(os_error(DWORD(opened)));
  }
  const DWORD off = 0;
  const LSTATUS written = RegSetValueExW(key, kSnippingValue, 0, REG_DWORD,
                                         reinterpret_cast<const BYTE*>(&off), sizeof off);
  RegCloseKey(key);
  if (written != ERROR_SUCCESS) return std::unexpected(os_error(DWORD(written)));
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Keyboard"),
                      SMTO_ABORTIFHUNG, 1000, &ignored);
  return {};
}

void answer_try(const std::string& hotkey) {
  const HWND main = main_window();
  const KeysTrial trial{[main](const Hotkey& keys) { return test_hotkey(main, keys); },
                        read_snipping_switch};
  keys_post(keys_tried_message(hotkey, trial));
}

void answer_snipping() {
  const Result<void> done = give_print_screen_to_programs();
  if (!done) print_error_line("The Snipping Tool keeps Print Screen: " + done.error().text());
  keys_post({{"type", "snipped"}, {"done", done.has_value()}});
}

void open_windows_settings() {
  if (auto opened = shell_open("ms-settings:easeofaccess-keyboard"); !opened) {
    notify_error(translate("Windows Settings didn't open"), opened.error().text());
  }
}

}  // namespace

void keys_open(bool onboarding) {
  if (!onboarding) {
    // The chain ends here; an invitation held back for its end opens unless someone is
    // signed in by now.
    if (take_invite_pending() && google_signed_in() != std::uint8_t(SignedIn::yes)) {
      invite_open();
    }
    return;
  }
  if (frame().is_open()) return;  // not raised either
  opening = true;
  frame().open();
  opening = false;
}

void keys_close() { frame().close(); }

void keys_post(const json& message) { frame().post(message); }

bool keys_window_open() { return frame().is_open(); }
HWND keys_window() { return frame().window(); }
bool keys_window_borrowed() { return frame().borrowed(); }

LRESULT CALLBACK keys_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return frame().window_proc(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

void on_keys_message(std::string_view text) {
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return;
  const auto member = message.find("hotkey");
  const std::string hotkey =
      member != message.end() && member->is_string() ? member->get<std::string>() : "";
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind == "try") {
    answer_try(hotkey);
  } else if (kind == "next") {
    finish_keys(hotkey);
  } else if (kind == "ready") {
    keys_post(keys_init_message(key_left_of_1_label(current_language.load())));
  } else if (kind == "close") {
    finish_keys(std::nullopt);
  } else if (kind == "snipping") {
    answer_snipping();
  } else if (kind == "windowsSettings") {
    open_windows_settings();
  }
}

}  // namespace tessivo::win

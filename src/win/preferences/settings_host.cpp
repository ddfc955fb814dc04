// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "win/preferences/settings_host.h"

#include <filesystem>
#include <system_error>

#include "base/utf.h"
#include "hotkey/registration.h"
#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/app/settings_in_force.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/hotkey/hotkey.h"
#include "win/models/models.h"
#include "win/preferences/preferences.h"
#include "win/shell/open.h"
#include "win/shell/paths.h"
#include "win/tray/site_page.h"
#include "win/update/update.h"

namespace tessivo::win {
namespace {

std::wstring wide_units(std::u16string_view units) {
  return std::wstring(units.begin(), units.end());
}

// Explorer on the folder through the "Folder" class's verb, so that a name such as
// "x.exe" is never run by its association.
Result<void> open_as_folder(const wchar_t* folder) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_CLASSNAME | SEE_MASK_FLAG_NO_UI;
  info.lpClass = L"Folder";
  info.lpVerb = L"open";
  info.lpFile = folder;
  info.nShow = SW_SHOWNORMAL;
  AllowSetForegroundWindow(ASFW_ANY);
  if (!ShellExecuteExW(&info)) return std::unexpected(last_os_error());
  return {};
}

SettingsFolderOpener folder_opener = open_as_folder;

class WinSettingsPageHost final : public SettingsPageHost {
 public:
  std::shared_ptr<const Settings> settings_in_force() override { return current_settings(); }
  Result<void> apply_settings(Settings settings) override {
    return win::apply_settings(std::move(settings));
  }
  std::optional<bool> google_signed_in() override {
    switch (static_cast<SignedIn>(win::google_signed_in())) {
      case SignedIn::yes:
        return true;
      case SignedIn::no:
        return false;
      default:
        return std::nullopt;
    }
  }
  nlohmann::json update_status() override { return update_status_json(); }
  nlohmann::json models_status() override { return models_status_json(); }
  std::u16string settings_path() override {
    return units_of(app_state_settings_path().value_or(build_settings_path()).native());
  }
  std::u16string default_save_folder() override { return units_of(known_folder_path().native()); }
  std::optional<std::string> key_left_of_1_label() override {
    return win::key_left_of_1_label(current_language.load());
  }

  void set_models_paused(bool paused) override { win::set_models_paused(paused); }
  void check_updates_now() override { win::check_updates_now(); }
  void install_update() override { win::install_update(); }
  Result<void> open_browser_window(std::string_view address) override {
    return win::open_browser_window(address);
  }
  void open_site_page(std::string_view path) override { win::open_site_page(path); }
  Result<void> open_address(std::string_view address) override { return open_web_address(address); }
  Result<void> open_in_notepad(std::u16string_view file) override {
    return win::open_in_notepad(to_path(file));
  }

  std::u16string absolute_path(std::u16string_view path) override {
    const std::wstring given = wide_units(path);
    const DWORD needed = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::u16string(path);
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return std::u16string(path);
    full.resize(written);
    return units_of(full);
  }
  Result<void> create_folders(std::u16string_view folder) override {
    std::error_code error;
    std::filesystem::create_directories(to_path(folder), error);
    if (error) return std::unexpected(os_error(DWORD(error.value())));
    return {};
  }
  bool is_folder(std::u16string_view path) override {
    const DWORD attributes = GetFileAttributesW(wide_units(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  Result<void> open_folder(std::u16string_view folder) override {
    return folder_opener(wide_units(folder).c_str());
  }

  std::optional<bool> swap_capturing(bool on) override { return swap_settings_capturing(on); }
  void set_hotkey_suspended(bool suspend) override {
    win::set_hotkey_suspended(HotkeyHolder::SettingsPage, suspend);
  }
  void pick_folder_later(std::u16string start) override { set_pending_folder(std::move(start)); }
  void set_window_title(std::string_view title) override {
    if (const HWND window = settings_window()) SetWindowTextW(window, wide(title).c_str());
  }
  void post(const nlohmann::json& message) override { settings_post(message); }
  void close_window() override { settings_close(); }
  void notify_error(std::string_view title, std::string_view text) override {
    win::notify_error(title, text);
  }
};

}  // namespace

SettingsPageHost& settings_page_host() {
  thread_local WinSettingsPageHost host;
  return host;
}

SettingsFolderOpener set_settings_folder_opener(SettingsFolderOpener opener) {
  return std::exchange(folder_opener, opener ? opener : open_as_folder);
}

void push_settings() { tessivo::push_settings(settings_page_host()); }
void push_file_problem(std::string_view text) {
  tessivo::push_file_problem(settings_page_host(), text);
}
void push_updates(const nlohmann::json& status) {
  tessivo::push_updates(settings_page_host(), status);
}
void push_models(const nlohmann::json& status) {
  tessivo::push_models(settings_page_host(), status);
}
void push_account(bool signed_in) { tessivo::push_account(settings_page_host(), signed_in); }

}  // namespace tessivo::win

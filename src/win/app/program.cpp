#include "win/app/program.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include <atomic>
#include <exception>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "text/fill.h"
#include "text/text.h"
#include "update/version.h"
#include "win/app/app_state.h"
#include "win/app/main_window.h"
#include "win/app/messages.h"
#include "win/app/notices.h"
#include "win/app/settings_in_force.h"
#include "win/base/error.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/hotkey/hotkey.h"
#include "win/invite/invite.h"
#include "win/languages/languages.h"
#include "win/models/models.h"
#include "win/overlay/overlay.h"
#include "win/shell/autostart.h"
#include "win/shell/paths.h"
#include "win/shell/ui_language.h"
#include "win/tray/tray_icon.h"
#include "win/update/update.h"

namespace tessivo::win {
namespace {

std::atomic<bool> exited{false};

constexpr wchar_t kMutexName[] = L"Local\\Tessivo";
constexpr wchar_t kInstallerKey[] = L"Software\\Tessivo";
constexpr wchar_t kInstallerValue[] = L"Language";

std::vector<std::wstring> command_line_arguments() {
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  if (!list) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(list[i]);
  LocalFree(list);
  return arguments;
}

// Whole argument, letter case included; the program's own path counts too.
bool has_switch(const std::vector<std::wstring>& arguments, std::wstring_view name) {
  for (const auto& argument : arguments) {
    if (argument == name) return true;
  }
  return false;
}

// True when another instance runs: it was told, or the user was; this one ends then.
bool hand_over_to_running_instance(bool first_run) {
  // Never closed: the name is taken for the life of the process.
  (void)CreateMutexW(nullptr, FALSE, kMutexName);
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const HWND running = FindWindowW(kMainWindowClass, nullptr);
  if (first_run && running) {
    AllowSetForegroundWindow(ASFW_ANY);
    PostMessageW(running, AppMessage::kOpenLanguages, 0, 0);
    return true;
  }
  const std::string_view text = translate("Tessivo is already running.");
  print_error_line(text);
  MessageBoxW(nullptr, wide(text).c_str(), L"Tessivo", MB_ICONINFORMATION);
  return true;
}

Result<HWND> create_main_window() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = main_window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = kMainWindowClass;
  if (!RegisterClassExW(&window_class)) return std::unexpected(last_os_error());
  const HWND window = CreateWindowExW(0, kMainWindowClass, L"Tessivo", 0, 0, 0, 0, 0, nullptr,
                                      nullptr, instance, nullptr);
  if (!window) return std::unexpected(last_os_error());
  return window;
}

// The installer's value, read once: deleted whether or not it could be read.
std::optional<Language> take_installer_language() {
  wchar_t buffer[16] = {};
  DWORD size = sizeof buffer;
  const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, kInstallerKey, kInstallerValue,
                                    RRF_RT_REG_SZ, nullptr, buffer, &size);
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kInstallerKey, 0, KEY_SET_VALUE, key.put()) ==
      ERROR_SUCCESS) {
    RegDeleteValueW(key.get(), kInstallerValue);
  }
  if (read != ERROR_SUCCESS) return std::nullopt;
  const std::size_t units = std::min<std::size_t>(size / sizeof(wchar_t), std::size(buffer));
  return installer_language_of(
      std::u16string_view(reinterpret_cast<const char16_t*>(buffer), units));
}

StartupSettings load_settings(const std::filesystem::path& path, Language guessed,
                              bool& file_was_missing) {
  file_was_missing = settings_files().facts(path).state == FileFacts::State::missing;
  StartupInputs inputs;
  inputs.path = path;
  inputs.file_was_missing = file_was_missing;
  inputs.guessed_language = guessed;
  inputs.installer_language = take_installer_language();
  inputs.autostart_in_registry = [] { return autostart_in_registry(); };
  return settings_at_start(settings_files(), inputs);
}

void register_capture_hotkey(HWND window, const std::string& text, bool only_print) {
  auto hotkey = parse_hotkey(text);
  if (hotkey && register_hotkey(window, *hotkey)) {
    set_app_hotkey(*hotkey);
    return;
  }
  const std::string message = hotkey ? hotkey_taken_message(text) : hotkey.error().text();
  if (only_print) {
    print_error_line(message);
    return;
  }
  notify_error(translate("The hotkey doesn't work"),
               message + " " + std::string(translate("A click on the icon takes a screenshot.")));
}

void show_start_notices(const std::vector<std::wstring>& arguments,
                        const std::optional<std::string>& settings_error, HWND window) {
  if (has_switch(arguments, L"--updated")) {
    const std::string version = version_text(current_version());
    notify_info(translate("Tessivo is updated"),
                fill(translate("Version {version} is installed."), {{"{version}", version}}));
  }
  update_init(window);
  if (settings_error) {
    notify_error(translate("The settings have a mistake"),
                 *settings_error + " " +
                     std::string(translate("The default settings are in force meanwhile.")));
  }
}

}  // namespace

bool loop_exited() { return exited.load(); }

void run_message_loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  exited.store(true);
}

BOOL WINAPI console_ctrl_handler(DWORD event) {
  const HWND window = main_window();
  if (!window) return FALSE;
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (event != CTRL_CLOSE_EVENT) return TRUE;
  // The system ends the process when this returns: give the loop time to finish.
  for (int i = 0; i < 40 && !loop_exited(); ++i) Sleep(100);
  return TRUE;
}

Result<void> run() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // never left
  const Language guessed = guess_ui_language();
  current_language.store(guessed);
  const std::vector<std::wstring> arguments = command_line_arguments();
  const bool first_run = has_switch(arguments, L"--first-run");
  if (hand_over_to_running_instance(first_run)) return {};

  const auto window = create_main_window();
  if (!window) return std::unexpected(window.error());
  (void)taskbar_created_message();
  set_main_window(*window);
  SetConsoleCtrlHandler(console_ctrl_handler, TRUE);

  const std::filesystem::path path = build_settings_path();
  bool file_was_missing = false;
  StartupSettings loaded = load_settings(path, guessed, file_was_missing);
  store_app_state(AppState{path, std::nullopt,
                           std::make_shared<const Settings>(std::move(loaded.settings)), *window,
                           loaded.mtime, loaded.mtime, SignedIn::unknown, loaded.file_mistake});

  if (auto overlay = create_overlay_window(GetModuleHandleW(nullptr)); !overlay) {
    return std::unexpected(overlay.error());
  }
  auto tray = add_tray_icon(*window);
  if (!tray) return std::unexpected(tray.error());
  set_tray_icon(std::move(*tray));
  show_start_notices(arguments, loaded.error, *window);

  std::shared_ptr<const Settings> settings = current_settings();
  start_model_downloads(*window, settings->privacy_filter);
  register_capture_hotkey(*window, settings->hotkey, first_run || file_was_missing);
  (void)sync_autostart();
  SetTimer(*window, kWatcherTimer, 1000, nullptr);
  clean_temp_folder(0);
  delete_folder_tree(recordings_dir());
  ensure_spare_browser_window();
  if (file_was_missing || first_run) {
    languages_open(true);
  } else if (loaded.file_sets_no_language) {
    languages_open(false);
  }
  query_google_sign_in(on_sign_in_state_at_start);

  run_message_loop();
  settings.reset();
  return {};
}

int program_main() {
  try {
    if (auto result = run(); !result) {
      show_fatal_error(result.error().text());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    show_fatal_error(e.what());
  } catch (...) {
    show_fatal_error("unknown failure");
  }
  return 1;
}

}  // namespace tessivo::win

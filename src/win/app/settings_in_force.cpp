#include "win/app/settings_in_force.h"

#include <windows.h>

#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/base/error.h"
#include "win/base/files.h"
#include "win/base/handles.h"
#include "win/guide/guide.h"
#include "win/hotkey/hotkey.h"
#include "win/models/models.h"
#include "win/preferences/preferences.h"
#include "win/shell/autostart.h"
#include "win/shell/ui_language.h"

namespace tessivo::win {
namespace fs = std::filesystem;

namespace {

FileTime file_time(const FILETIME& time) {
  return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

HWND as_window(WindowRef window) { return static_cast<HWND>(window); }

class WinSettingsHost final : public SettingsHost {
 public:
  std::optional<WatcherTimes> watcher_snapshot() override {
    auto s = win::watcher_snapshot();
    if (!s) return std::nullopt;
    return WatcherTimes{std::move(s->settings_path), s->applied_mtime, s->seen_mtime};
  }
  std::optional<SettingsSnapshot> settings_snapshot() override {
    auto s = apply_snapshot();
    if (!s) return std::nullopt;
    return SettingsSnapshot{std::move(s->settings_path), std::move(s->settings), s->main_window,
                            s->hotkey, std::move(s->file_mistake)};
  }
  void set_applied_mtime(std::optional<FileTime> time) override { win::set_applied_mtime(time); }
  void set_seen_mtime(std::optional<FileTime> time) override { win::set_seen_mtime(time); }
  void replace_after_reload(std::shared_ptr<const Settings> settings,
                            std::optional<Hotkey> hotkey) override {
    win::replace_after_reload(std::move(settings), hotkey);
  }
  void replace_after_apply(std::shared_ptr<const Settings> settings, std::optional<Hotkey> hotkey,
                           std::optional<FileTime> mtime) override {
    win::replace_after_apply(std::move(settings), hotkey, mtime);
  }
  void replace_after_autostart_sync(std::shared_ptr<const Settings> settings,
                                    std::optional<FileTime> mtime) override {
    win::replace_after_autostart_sync(std::move(settings), mtime);
  }
  void set_file_mistake(std::string text) override { win::set_file_mistake(std::move(text)); }
  SettingsFiles& files() override { return settings_files(); }
  Language guess_ui_language() override { return win::guess_ui_language(); }
  bool register_hotkey(WindowRef window, const Hotkey& hotkey) override {
    return win::register_hotkey(as_window(window), hotkey);
  }
  void unregister_hotkey(WindowRef window) override { win::unregister_hotkey(as_window(window)); }
  bool autostart_in_registry() override { return win::autostart_in_registry(); }
  Result<void> set_autostart(bool on) override { return win::set_autostart(on); }
  void set_models_enabled(bool enabled) override { win::set_models_enabled(enabled); }
  void notify_error(std::string_view title, std::string_view text) override {
    win::notify_error(title, text);
  }
  void print_error_line(std::string_view text) override { win::print_error_line(text); }
  void push_settings() override { win::push_settings(); }
  void push_file_problem(std::string_view text) override { win::push_file_problem(text); }
  void guide_refresh() override { win::guide_refresh(); }
};

}  // namespace

FileFacts WinSettingsFiles::facts(const fs::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) {
    return {FileFacts::State::present, file_time(data.ftLastWriteTime)};
  }
  const DWORD error = GetLastError();
  const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  return {missing ? FileFacts::State::missing : FileFacts::State::unreadable, std::nullopt};
}

Result<std::string> WinSettingsFiles::read(const fs::path& file) {
  UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return std::unexpected(last_os_error());
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
      return std::unexpected(last_os_error());
    }
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

Result<void> WinSettingsFiles::write(const fs::path& file, std::string_view bytes) {
  return write_file(file, file_bytes(bytes));
}

Result<bool> WinSettingsFiles::create_new(const fs::path& file, std::string_view bytes) {
  return win::create_new(file, file_bytes(bytes));
}

Result<void> WinSettingsFiles::create_folders(const fs::path& folder) {
  return win::create_folders(folder);
}

// Another program may hold the file for a moment (an editor, an indexer, a virus scanner):
// a replace refused for that is tried again for about a second before it counts as failed.
// Under Wine even a reader that shares deletion makes the rename fail while it holds the file.
Result<void> WinSettingsFiles::move_over(const fs::path& from, const fs::path& to) {
  constexpr int kTries = 11;
  for (int attempt = 1;; ++attempt) {
    auto moved = win::move_over(from, to);
    if (moved) return moved;
    const uint32_t error = moved.error().code();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    if (!held || attempt == kTries) return moved;
    Sleep(100);
  }
}

WinSettingsFiles& settings_files() {
  static WinSettingsFiles files;  // no state
  return files;
}

SettingsHost& settings_host() {
  static WinSettingsHost host;  // no state: it reaches the UI thread's cells
  return host;
}

void settings_watcher_tick() { tessivo::settings_watcher_tick(settings_host()); }

Result<void> apply_settings(Settings settings) {
  return tessivo::apply_settings(settings_host(), std::move(settings));
}

bool sync_autostart() { return tessivo::sync_autostart(settings_host()); }

void save_language_choice(std::optional<Language> chosen) {
  tessivo::save_language_choice(settings_host(), chosen);
}

}  // namespace tessivo::win

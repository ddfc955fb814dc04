#pragma once
// The UI thread's application state: the settings in force and what goes with them. Every
// operation borrows the cell only for its own duration; an update does nothing and a read
// gives none while no state is stored.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "hotkey/hotkey.h"
#include "settings/settings.h"

namespace tessivo::win {

using FileTime = std::uint64_t;  // a FILETIME as one 64-bit number

enum class SignedIn : std::uint8_t { no = 0, yes = 1, unknown = 2 };

struct AppState {
  std::filesystem::path settings_path;
  std::optional<Hotkey> hotkey;
  std::shared_ptr<const Settings> settings;
  HWND main_window = nullptr;
  std::optional<FileTime> applied_mtime;
  std::optional<FileTime> seen_mtime;
  SignedIn google_signed_in = SignedIn::unknown;
  // Why the file on disk could not be read or parsed (start-up or a reload); cleared when a
  // reload reads it or the program writes it whole.
  std::optional<std::string> file_mistake;
};

// Start-up stores it once; a previous state is dropped.
void store_app_state(AppState state);
bool app_state_stored();
// Empties the cell (tests, and the end of the UI thread).
void drop_app_state();

void set_app_hotkey(std::optional<Hotkey> hotkey);
void set_applied_mtime(std::optional<FileTime> time);
void set_seen_mtime(std::optional<FileTime> time);
void replace_after_reload(std::shared_ptr<const Settings> settings, std::optional<Hotkey> hotkey);
void replace_after_apply(std::shared_ptr<const Settings> settings, std::optional<Hotkey> hotkey,
                         std::optional<FileTime> mtime);
void replace_after_autostart_sync(std::shared_ptr<const Settings> settings,
                                  std::optional<FileTime> mtime);
void set_google_signed_in(SignedIn state);
void set_file_mistake(std::string text);
// The mistake of the file on disk, none when it reads (also while no state is stored).
std::optional<std::string> settings_file_mistake();

struct WatcherSnapshot {
  std::filesystem::path settings_path;
  std::optional<FileTime> applied_mtime;
  std::optional<FileTime> seen_mtime;
};
struct ReloadSnapshot {
  std::shared_ptr<const Settings> settings;
  HWND main_window = nullptr;
  std::optional<Hotkey> hotkey;
};
struct ApplySnapshot {
  std::filesystem::path settings_path;
  std::shared_ptr<const Settings> settings;
  HWND main_window = nullptr;
  std::optional<Hotkey> hotkey;
  std::optional<std::string> file_mistake;
};
struct SyncSnapshot {
  std::filesystem::path settings_path;
  std::shared_ptr<const Settings> settings;
};
std::optional<WatcherSnapshot> watcher_snapshot();
std::optional<ReloadSnapshot> reload_snapshot();
std::optional<ApplySnapshot> apply_snapshot();
std::optional<SyncSnapshot> sync_snapshot();

// The settings in force; before start-up stored them, a fresh record of the defaults of
// current_language (not stored).
std::shared_ptr<const Settings> current_settings();
// The settings file; build_settings_path() while no state is stored.
std::filesystem::path settings_path();
std::optional<std::filesystem::path> app_state_settings_path();
// 0 no, 1 yes, 2 unknown (also while no state is stored).
std::uint8_t google_signed_in();

// The main window, null until start-up created it (read by code that has no window at hand).
HWND main_window();
void set_main_window(HWND window);

}  // namespace tessivo::win

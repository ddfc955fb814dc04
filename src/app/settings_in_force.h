#pragma once
// How the settings in force change after start-up: the watcher applies a file saved in any
// editor once its last-write time has stayed the same for one tick; `apply_settings` is how
// a page of the program changes them; `sync_autostart` follows the user's own change of
// Windows' start-up list. The decisions are here; the platform gives the state cell, the
// files, the hotkey registration and the notices through SettingsHost. No call into the
// host is made while it holds its state borrowed: each step takes a snapshot first.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "app/settings_files.h"
#include "base/error.h"
#include "hotkey/hotkey.h"
#include "settings/settings.h"
#include "text/text.h"

namespace tessivo {

using WindowRef = void*;  // the main window, opaque here

struct WatcherTimes {
  std::filesystem::path settings_path;
  std::optional<FileTime> applied_mtime;
  std::optional<FileTime> seen_mtime;
};

struct SettingsSnapshot {
  std::filesystem::path settings_path;
  std::shared_ptr<const Settings> settings;
  WindowRef main_window = nullptr;
  std::optional<Hotkey> hotkey;
  // Why the file on disk could not be read or parsed; while set, nothing but a whole write
  // from the settings page goes over it.
  std::optional<std::string> file_mistake;
};

class SettingsHost {
 public:
  virtual ~SettingsHost() = default;

  // The application state; none while start-up has not stored it.
  virtual std::optional<WatcherTimes> watcher_snapshot() = 0;
  virtual std::optional<SettingsSnapshot> settings_snapshot() = 0;
  virtual void set_applied_mtime(std::optional<FileTime> time) = 0;
  virtual void set_seen_mtime(std::optional<FileTime> time) = 0;
  virtual void replace_after_reload(std::shared_ptr<const Settings> settings,
                                    std::optional<Hotkey> hotkey) = 0;
  virtual void replace_after_apply(std::shared_ptr<const Settings> settings,
                                   std::optional<Hotkey> hotkey, std::optional<FileTime> mtime) = 0;
  virtual void replace_after_autostart_sync(std::shared_ptr<const Settings> settings,
                                            std::optional<FileTime> mtime) = 0;
  // A reload could not read or parse the file (a reload that reads it, or a whole write,
  // clears the mistake with the replace that follows).
  virtual void set_file_mistake(std::string text) = 0;

  virtual SettingsFiles& files() = 0;
  virtual Language guess_ui_language() = 0;
  // Hotkey 1 of the main window.
  virtual bool register_hotkey(WindowRef window, const Hotkey& hotkey) = 0;
  virtual void unregister_hotkey(WindowRef window) = 0;
  virtual bool autostart_in_registry() = 0;
  virtual Result<void> set_autostart(bool on) = 0;
  virtual void set_models_enabled(bool enabled) = 0;

  virtual void notify_error(std::string_view title, std::string_view text) = 0;
  virtual void print_error_line(std::string_view text) = 0;
  // The open settings page and guide.
  virtual void push_settings() = 0;
  virtual void push_file_problem(std::string_view text) = 0;
  virtual void guide_refresh() = 0;
};

// One tick of the one-second watcher (without the keyboard-layout check that follows it).
void settings_watcher_tick(SettingsHost& host);

// Rereads the file whose last-write time `current` has stayed the same for a tick.
void reload_settings(SettingsHost& host, const std::filesystem::path& file,
                     std::optional<FileTime> current);

// Validates, registers a changed hotkey, writes the whole file in the language it puts in
// force and then stores the record. On an error nothing stays changed: the hotkey of the
// settings in force is registered again and current_language is put back.
Result<void> apply_settings(SettingsHost& host, Settings settings);

// Brings `autostart` in line with the registry; true when the settings in force changed.
// While the file has a mistake only the settings in force follow: the file stays as it is.
bool sync_autostart(SettingsHost& host);

// The end of the language chooser: with a choice the settings in force with that language,
// without one the settings as they are, written whole so that the file names its language.
// A failure is printed as "The language wasn't saved: {}"; a chosen language is current
// all the same. A file with a mistake is not written over: the mistake is printed after a
// choice and nothing is said after a close.
void save_language_choice(SettingsHost& host, std::optional<Language> chosen);

}  // namespace tessivo

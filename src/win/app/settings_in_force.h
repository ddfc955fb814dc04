#pragma once
// The settings in force on Windows: the settings file through Win32 file calls, and the
// watcher, apply and autostart sync bound to the application state, the main window's
// hotkey, the registry and the notices. UI thread only.

#include "app/settings_in_force.h"
#include "base/error.h"
#include "settings/settings.h"

namespace tessivo::win {

// Files through the shared Win32 file calls (win/base/files.h). Only "file not found" and
// "path not found" count as a missing file.
class WinSettingsFiles final : public SettingsFiles {
 public:
  FileFacts facts(const std::filesystem::path& file) override;
  Result<std::string> read(const std::filesystem::path& file) override;
  Result<void> write(const std::filesystem::path& file, std::string_view bytes) override;
  Result<bool> create_new(const std::filesystem::path& file, std::string_view bytes) override;
  Result<void> create_folders(const std::filesystem::path& folder) override;
  Result<void> move_over(const std::filesystem::path& from,
                         const std::filesystem::path& to) override;
};
WinSettingsFiles& settings_files();

// The program's own host: the UI thread's application state and the real services.
SettingsHost& settings_host();

// Timer 1 of the main window (the keyboard-layout check follows it there).
void settings_watcher_tick();
// The one way a page changes the settings: nothing, or the message for the page.
Result<void> apply_settings(Settings settings);
// True when the settings in force changed to follow Windows' start-up list.
bool sync_autostart();
// The language chooser's end: a choice, or none after a close.
void save_language_choice(std::optional<Language> chosen);

}  // namespace tessivo::win

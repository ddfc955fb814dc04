#pragma once
// The settings page and the native side: what the program does for each message of the
// page, the "init" that answers "ready", and the pushes that keep an open page up to date.
// The settings window gives its record and the program's services through SettingsPageHost;
// every message leaves through its `post`, which drops it while the page is not up, so each
// push may be called at any time. UI thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "settings/settings.h"

namespace tessivo {

class SettingsPageHost {
 public:
  virtual ~SettingsPageHost() = default;

  // The settings in force, and the one way a page changes them (it writes the file, and
  // when the language changes it pushes the settings before it returns).
  virtual std::shared_ptr<const Settings> settings_in_force() = 0;
  virtual Result<void> apply_settings(Settings settings) = 0;

  // What the page shows besides the settings.
  // The stored Google sign-in state; none while no check has answered yet.
  virtual std::optional<bool> google_signed_in() = 0;
  // The updater's state object and the model downloads' status object.
  virtual nlohmann::json update_status() = 0;
  virtual nlohmann::json models_status() = 0;
  virtual std::u16string settings_path() = 0;
  // The Screenshots folder, else Pictures, else "." (known_folder_path).
  virtual std::u16string default_save_folder() = 0;
  // The key left of 1 as the keyboard of the current language prints it, or none.
  virtual std::optional<std::string> key_left_of_1_label() = 0;

  // The page's commands.
  virtual void set_models_paused(bool paused) = 0;
  virtual void check_updates_now() = 0;
  virtual void install_update() = 0;
  // In the program's own browser window.
  virtual Result<void> open_browser_window(std::string_view address) = 0;
  // A page of the program's site; the host reports its own failure.
  virtual void open_site_page(std::string_view path) = 0;
  // An address in the program Windows associates with it.
  virtual Result<void> open_address(std::string_view address) = 0;
  virtual Result<void> open_in_notepad(std::u16string_view file) = 0;

  // Folders: the current directory's full form of a path, the folder with its missing
  // parents, whether a path is an existing folder, and Explorer showing one (opened as a
  // folder, never by its name's association).
  virtual std::u16string absolute_path(std::u16string_view path) = 0;
  virtual Result<void> create_folders(std::u16string_view folder) = 0;
  virtual bool is_folder(std::u16string_view path) = 0;
  virtual Result<void> open_folder(std::u16string_view folder) = 0;

  // The settings window's record and window.
  // Swaps the page's capture flag, answering the old value; none when no window is open.
  virtual std::optional<bool> swap_capturing(bool on) = 0;
  // The settings page's hold on the capture hotkey.
  virtual void set_hotkey_suspended(bool suspend) = 0;
  // Keeps the folder the folder dialog starts in and asks the window to show the dialog
  // outside the page's message; nothing without a window.
  virtual void pick_folder_later(std::u16string start) = 0;
  // Only while the window is open.
  virtual void set_window_title(std::string_view title) = 0;
  virtual void post(const nlohmann::json& message) = 0;
  virtual void close_window() = 0;

  // The warning balloon, also printed to the error stream.
  virtual void notify_error(std::string_view title, std::string_view text) = 0;
};

// One message text of the page ("licenses" is answered with licenses_message). Text that is no JSON
// object with a text "type", and a type the page does not send, are ignored.
void on_settings_message(SettingsPageHost& host, std::string_view text);

// The folder with white space trimmed when it is given and not blank, else the default save
// folder.
std::u16string save_folder_or_default(SettingsPageHost& host,
                                      const std::optional<std::string>& folder);

// The window's title in the current language: "Settings — Tessivo".
std::string settings_window_title();

// The messages to the page.
nlohmann::json settings_init_message(SettingsPageHost& host);
nlohmann::json settings_message(SettingsPageHost& host);
nlohmann::json updates_message(nlohmann::json updates);
nlohmann::json models_message(nlohmann::json models);
nlohmann::json account_message(bool signed_in);
nlohmann::json file_problem_message(std::string_view text);

// The settings in force changed outside the page (the file reread, the language switched by
// a save, autostart brought in line): the title again while open, then "settings",
// "updates" and "models".
void push_settings(SettingsPageHost& host);
void push_updates(SettingsPageHost& host, nlohmann::json updates);
void push_models(SettingsPageHost& host, nlohmann::json models);
// A Google sign-in check answered.
void push_account(SettingsPageHost& host, bool signed_in);
// The file saved by hand does not read; the settings from before stay in force.
void push_file_problem(SettingsPageHost& host, std::string_view text);

}  // namespace tessivo

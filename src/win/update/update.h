#pragma once
// The updater on Windows: the entry points that start-up, the main window, the tray menu and
// the settings page call, and the Win32 effects behind the updater's decisions.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "update/update_check.h"
#include "update/updater.h"

namespace tessivo::win {

inline constexpr UINT_PTR kUpdateTimer = 21840;

// Start-up: creates the state; an installed copy cleans up, rotates the log, sets the timer.
void update_init(HWND main_window);
// WM_TIMER kUpdateTimer.
void update_tick();
// kUpdateResultMessage: takes ownership of the box in lParam.
void on_update_result(UpdateReport* box);
std::optional<std::string> update_menu_text();
void install_update_from_menu();
void install_update();
void check_updates_now();
nlohmann::json update_status_json();

// The update site built into the program: its host and minisign public key are fixed when it
// is built, never configured (built_in_site.cpp, compiled with the values of each program).
UpdateSite built_in_update_site();

// The running program file lies in %LOCALAPPDATA%\Programs\Tessivo.
bool running_copy_is_installed();
// No top-level window of the calling (UI) thread is visible.
bool no_window_visible();
// ShellExecuteW of the installer with the silent-update parameters; false when it did not
// start.
bool start_installer(const std::filesystem::path& installer);
std::string local_time_stamp();

// Boxes the report and posts it to the main window; frees it when posting fails.
void post_update_report(HWND main_window, UpdateReport report);
// The check thread's body.
void update_thread(HWND main_window, const UpdateSite& site, bool download);

// The Win32 effects for a given site.
class WinUpdaterHost : public UpdaterHost {
 public:
  explicit WinUpdaterHost(UpdateSite site);
  std::chrono::steady_clock::time_point now() override;
  std::string local_stamp() override;
  UpdateFiles& files() override;
  std::filesystem::path updates_dir() override;
  void set_timer(WindowRef window, std::chrono::milliseconds period) override;
  void start_check_thread(WindowRef window, bool download) override;
  bool autoupdate() override;
  void notify_info(std::string_view title, std::string_view text) override;
  void notify_error(std::string_view title, std::string_view text) override;
  void push_updates(const nlohmann::json& status) override;
  bool no_window_visible() override;
  bool start_installer(const std::filesystem::path& installer) override;
  void close_program(WindowRef window) override;

 private:
  UpdateSite site_;
  std::shared_ptr<UpdateFiles> files_;
};

}  // namespace tessivo::win

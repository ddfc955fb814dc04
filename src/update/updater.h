#pragma once
// The updater's decisions on the UI thread: its state, the schedule, what each report leads
// to, the log and the installer start. The platform gives the effects through UpdaterHost.
// No host call is made while the state's cell is borrowed: notices, the settings page and
// the installer start may run modal loops that come back here.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/ui_cell.h"
#include "update/update_check.h"
#include "update/update_files.h"
#include "update/version.h"

namespace tessivo {

enum class UpdatePhase : std::uint8_t {
  Source,       // not an installed copy: never checks
  Waiting,      // no check has finished yet
  Checking,
  Latest,
  Available,    // a newer version, not downloaded
  Downloading,
  Ready,        // the verified installer waits in `installer`
  Failed,
};

struct UpdateStatus {
  UpdatePhase phase = UpdatePhase::Source;
  Version version;                          // Available, Downloading, Ready
  UpdateError error = UpdateError::Offline;  // Failed

  static UpdateStatus of(UpdatePhase phase, Version version = {}) {
    return {phase, version, UpdateError::Offline};
  }
  static UpdateStatus failed(UpdateError error) { return {UpdatePhase::Failed, {}, error}; }
  bool operator==(const UpdateStatus&) const = default;
};

// The page's name of a phase: "source", "waiting", ...
std::string_view update_phase_name(UpdatePhase phase);

using WindowRef = void*;  // the main window, opaque here

struct UpdateState {
  std::optional<std::string> checked;  // local time of the last finished check
  std::optional<std::filesystem::path> installer;
  std::optional<std::chrono::steady_clock::time_point> last_check;
  UpdateStatus status;
  WindowRef main_window = nullptr;
  bool running = false;
  bool install_requested = false;  // stays set for the life of the process
  bool user_asked = false;         // the running check's outcome is shown as a notice
};

using UpdateCell = UiCell<UpdateState>;

class UpdaterHost {
 public:
  virtual ~UpdaterHost() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  // The local time as YYYY-MM-DD HH:MM.
  virtual std::string local_stamp() = 0;
  virtual UpdateFiles& files() = 0;
  virtual std::filesystem::path updates_dir() = 0;
  virtual void set_timer(WindowRef window, std::chrono::milliseconds period) = 0;
  // Starts the check thread; its reports come back to on_update_report.
  virtual void start_check_thread(WindowRef window, bool download) = 0;
  virtual bool autoupdate() = 0;
  virtual void notify_info(std::string_view title, std::string_view text) = 0;
  virtual void notify_error(std::string_view title, std::string_view text) = 0;
  virtual void push_updates(const nlohmann::json& status) = 0;
  virtual bool no_window_visible() = 0;
  // Starts the installer silently; false when it did not start.
  virtual bool start_installer(const std::filesystem::path& installer) = 0;
  // Asks the program to shut down (it leaves its files to the installer).
  virtual void close_program(WindowRef window) = 0;
};

inline constexpr std::chrono::milliseconds kFirstTick{30000};
inline constexpr std::chrono::milliseconds kTickPeriod{60000};
inline constexpr std::chrono::seconds kCheckInterval{86400};
inline constexpr std::uint64_t kLogRotateAbove = 65536;
inline constexpr std::string_view kInstallerParameters =
    "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /UPDATE";

// The program's folder must be LOCALAPPDATA\Programs\Tessivo, compared as text, letter case
// included. Without either value the copy is not installed.
bool is_installed_copy(const std::optional<std::filesystem::path>& program_dir,
                       const std::optional<std::filesystem::path>& local_app_data);

// "YYYY-MM-DD HH:MM"
std::string log_stamp(int year, int month, int day, int hour, int minute);

// Creates the state (Source unless installed); an installed copy also deletes leftover
// ".part" and ".exe" files, rotates a log above 65536 bytes and starts the timer.
void updater_init(UpdateCell& cell, UpdaterHost& host, WindowRef main_window, bool installed);
// Every timer tick: re-arms the timer, installs a ready update, starts a due check.
void updater_tick(UpdateCell& cell, UpdaterHost& host);
void updater_start_check(UpdateCell& cell, UpdaterHost& host, bool user_asked, bool download);
void on_update_report(UpdateCell& cell, UpdaterHost& host, UpdateReport report);
void updater_run_installer(UpdateCell& cell, UpdaterHost& host);
// The settings page's install command (acts in every status) and the tray menu's (only for
// an available or ready update).
void updater_install(UpdateCell& cell, UpdaterHost& host, bool from_menu);
void updater_check_now(UpdateCell& cell, UpdaterHost& host);
// "Update to {version}" while automatic updates are off and a newer version is known.
std::optional<std::string> updater_menu_text(UpdateCell& cell, bool autoupdate);
// {"checked", "current", "problem", "state", "version"} for the settings page.
nlohmann::json updater_status_json(UpdateCell& cell);
// One line of "log.txt"; best effort.
void updater_log(UpdaterHost& host, std::string_view text);

}  // namespace tessivo

#include "update/updater.h"

#include <cstdio>

#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace fs = std::filesystem;

namespace {

// The version of a status that carries one.
std::optional<Version> offered_version(const UpdateStatus& status) {
  switch (status.phase) {
    case UpdatePhase::Available:
    case UpdatePhase::Downloading:
    case UpdatePhase::Ready:
      return status.version;
    default:
      return std::nullopt;
  }
}

void push_status(UpdateCell& cell, UpdaterHost& host) {
  host.push_updates(updater_status_json(cell));
}

struct Applied {
  bool user_asked = false;
  bool install_requested = false;
};

// The final report's effect on the state; none when the state does not exist.
std::optional<Applied> apply_check_result(UpdateCell& cell, const UpdateReport& report,
                                          std::chrono::steady_clock::time_point now,
                                          std::string stamp) {
  auto borrow = cell.borrow();
  UpdateState* state = borrow ? &**borrow : nullptr;
  if (!state) return std::nullopt;
  state->running = false;
  state->last_check = now;
  state->checked = std::move(stamp);
  const Applied applied{std::exchange(state->user_asked, false), state->install_requested};
  if (const auto* ready = std::get_if<UpdateReady>(&report)) {
    state->status = UpdateStatus::of(UpdatePhase::Ready, ready->version);
    state->installer = ready->installer;
  } else if (const auto* available = std::get_if<UpdateAvailable>(&report)) {
    state->status = UpdateStatus::of(UpdatePhase::Available, available->version);
  } else if (const auto* failed = std::get_if<UpdateFailed>(&report)) {
    state->status = UpdateStatus::failed(failed->error);
  } else {
    state->status = UpdateStatus::of(UpdatePhase::Latest);
  }
  return applied;
}

}  // namespace

std::string_view update_phase_name(UpdatePhase phase) {
  switch (phase) {
    case UpdatePhase::Source: return "source";
    case UpdatePhase::Waiting: return "waiting";
    case UpdatePhase::Checking: return "checking";
    case UpdatePhase::Latest: return "latest";
    case UpdatePhase::Available: return "available";
    case UpdatePhase::Downloading: return "downloading";
    case UpdatePhase::Ready: return "ready";
    case UpdatePhase::Failed: return "failed";
  }
  return "source";
}

bool is_installed_copy(const std::optional<fs::path>& program_dir,
                       const std::optional<fs::path>& local_app_data) {
  if (!program_dir || !local_app_data) return false;
  return program_dir->native() == (*local_app_data / "Programs" / "Tessivo").native();
}

std::string log_stamp(int year, int month, int day, int hour, int minute) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
  return text;
}

void updater_log(UpdaterHost& host, std::string_view text) {
  const fs::path dir = host.updates_dir();
  host.files().create_directories(dir);
  std::string line = host.local_stamp();
  line += ' ';
  line += text;
  line += '\n';
  host.files().append(dir / "log.txt", line);
}

void updater_init(UpdateCell& cell, UpdaterHost& host, WindowRef main_window, bool installed) {
  UpdateState state;
  state.status.phase = installed ? UpdatePhase::Waiting : UpdatePhase::Source;
  state.main_window = main_window;
  if (!cell.replace(std::move(state))) return;
  if (!installed) return;

  UpdateFiles& files = host.files();
  const fs::path dir = host.updates_dir();
  for (const fs::path& entry : files.entries(dir)) {
    const auto extension = entry.extension();
    if (extension == ".part" || extension == ".exe") files.remove_file(entry);
  }
  const fs::path log = dir / "log.txt";
  const auto size = files.file_size(log);
  if (size && *size > kLogRotateAbove) files.replace(log, dir / "log.old.txt");
  host.set_timer(main_window, kFirstTick);
}

void updater_tick(UpdateCell& cell, UpdaterHost& host) {
  const auto now = host.now();
  bool due = false;
  bool ready = false;
  WindowRef window = nullptr;
  {
    auto borrow = cell.borrow();
    UpdateState* state = borrow ? &**borrow : nullptr;
    // A copy that is not installed never had the timer and never gets it.
    if (!state || state->status.phase == UpdatePhase::Source) return;
    due = !state->running && (!state->last_check || now - *state->last_check >= kCheckInterval);
    ready = state->status.phase == UpdatePhase::Ready;
    window = state->main_window;
  }
  host.set_timer(window, kTickPeriod);
  const bool autoupdate = host.autoupdate();
  if (ready && autoupdate && host.no_window_visible()) {
    updater_run_installer(cell, host);
    return;
  }
  if (due) updater_start_check(cell, host, false, autoupdate);
}

void updater_start_check(UpdateCell& cell, UpdaterHost& host, bool user_asked, bool download) {
  WindowRef window = nullptr;
  {
    auto borrow = cell.borrow();
    UpdateState* state = borrow ? &**borrow : nullptr;
    if (!state || state->running || state->status.phase == UpdatePhase::Source) return;
    state->running = true;
    state->user_asked = state->user_asked || user_asked;
    state->status = UpdateStatus::of(UpdatePhase::Checking);
    window = state->main_window;
  }
  push_status(cell, host);
  host.start_check_thread(window, download);
}

void on_update_report(UpdateCell& cell, UpdaterHost& host, UpdateReport report) {
  if (const auto* downloading = std::get_if<UpdateDownloading>(&report)) {
    {
      auto borrow = cell.borrow();
      UpdateState* state = borrow ? &**borrow : nullptr;
      if (!state) return;
      state->status = UpdateStatus::of(UpdatePhase::Downloading, downloading->version);
    }
    push_status(cell, host);
    return;
  }
  const auto applied = apply_check_result(cell, report, host.now(), host.local_stamp());
  if (!applied) return;
  const std::string current = version_text(current_version());

  if (const auto* failed = std::get_if<UpdateFailed>(&report)) {
    const std::string text = update_error_text(failed->error);
    updater_log(host, std::string(update_error_name(failed->error)) + ": " + text);
    if (applied->user_asked) host.notify_error(translate("Couldn't update"), text);
  } else if (std::holds_alternative<UpdateLatest>(report)) {
    updater_log(host, current + " is the latest");
    if (applied->user_asked) {
      host.notify_info(translate("No updates"),
                       fill(translate("Version {version} is the latest."), {{"{version}", current}}));
    }
  } else if (const auto* available = std::get_if<UpdateAvailable>(&report)) {
    const std::string version = version_text(available->version);
    updater_log(host, version + " is available");
    if (applied->user_asked) {
      host.notify_info(fill(translate("Tessivo {version} is available"), {{"{version}", version}}),
                       translate("It is installed from the icon's menu or from the settings."));
    }
  } else if (const auto* ready = std::get_if<UpdateReady>(&report)) {
    updater_log(host, version_text(ready->version) + " is downloaded");
    if (applied->install_requested || (host.autoupdate() && host.no_window_visible())) {
      updater_run_installer(cell, host);
      return;
    }
  }
  push_status(cell, host);
}

void updater_run_installer(UpdateCell& cell, UpdaterHost& host) {
  fs::path installer;
  WindowRef window = nullptr;
  {
    auto borrow = cell.borrow();
    UpdateState* state = borrow ? &**borrow : nullptr;
    if (!state || !state->installer) return;
    installer = *state->installer;
    window = state->main_window;
  }
  if (host.start_installer(installer)) {
    updater_log(host, "installing from " + path_text(installer));
    host.close_program(window);
    return;
  }
  updater_log(host, "the installer didn't start");
  {
    auto borrow = cell.borrow();
    UpdateState* state = borrow ? &**borrow : nullptr;
    if (!state) return;
    state->status = UpdateStatus::failed(UpdateError::Installer);
  }
  push_status(cell, host);
}

void updater_install(UpdateCell& cell, UpdaterHost& host, bool from_menu) {
  bool ready = false;
  {
    auto borrow = cell.borrow();
    UpdateState* state = borrow ? &**borrow : nullptr;
    if (!state) return;
    const UpdatePhase phase = state->status.phase;
    if (from_menu && phase != UpdatePhase::Available && phase != UpdatePhase::Ready) return;
    state->install_requested = true;
    state->user_asked = true;
    ready = phase == UpdatePhase::Ready;
  }
  if (ready) {
    updater_run_installer(cell, host);
  } else {
    updater_start_check(cell, host, true, true);
  }
}

void updater_check_now(UpdateCell& cell, UpdaterHost& host) {
  updater_start_check(cell, host, true, host.autoupdate());
}

std::optional<std::string> updater_menu_text(UpdateCell& cell, bool autoupdate) {
  if (autoupdate) return std::nullopt;
  std::optional<Version> version;
  {
    auto borrow = cell.borrow();
    UpdateState* state = borrow ? &**borrow : nullptr;
    if (!state) return std::nullopt;
    version = offered_version(state->status);
  }
  if (!version) return std::nullopt;
  return fill(translate("Update to {version}"), {{"{version}", version_text(*version)}});
}

nlohmann::json updater_status_json(UpdateCell& cell) {
  UpdateStatus status;
  std::optional<std::string> checked;
  if (auto borrow = cell.borrow()) {
    status = (*borrow)->status;
    checked = (*borrow)->checked;
  }
  nlohmann::json json = nlohmann::json::object();
  json["current"] = version_text(current_version());
  json["state"] = update_phase_name(status.phase);
  const auto version = offered_version(status);
  json["version"] = version ? nlohmann::json(version_text(*version)) : nlohmann::json(nullptr);
  json["problem"] = status.phase == UpdatePhase::Failed
                        ? nlohmann::json(update_error_text(status.error))
                        : nlohmann::json(nullptr);
  json["checked"] = checked ? nlohmann::json(*checked) : nlohmann::json(nullptr);
  return json;
}

}  // namespace tessivo

#include "win/app/app_state.h"

#include <atomic>

#include "base/ui_cell.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

UiCell<AppState>& cell() {
  thread_local UiCell<AppState> state;
  return state;
}

std::atomic<HWND> main_hwnd{nullptr};

template <typename F>
void update(F&& change) {
  if (auto state = cell().borrow()) change(**state);
}

template <typename T, typename F>
std::optional<T> read(F&& get) {
  auto state = cell().borrow();
  if (!state) return std::nullopt;
  return get(**state);
}

}  // namespace

void store_app_state(AppState state) { (void)cell().replace(std::move(state)); }

bool app_state_stored() { return cell().has_value(); }

void drop_app_state() { (void)cell().take(); }

void set_app_hotkey(std::optional<Hotkey> hotkey) {
  update([&](AppState& s) { s.hotkey = hotkey; });
}

void set_applied_mtime(std::optional<FileTime> time) {
  update([&](AppState& s) { s.applied_mtime = time; });
}

void set_seen_mtime(std::optional<FileTime> time) {
  update([&](AppState& s) { s.seen_mtime = time; });
}

void replace_after_reload(std::shared_ptr<const Settings> settings, std::optional<Hotkey> hotkey) {
  update([&](AppState& s) {
    s.settings = std::move(settings);
    s.hotkey = hotkey;
    s.file_mistake.reset();
  });
}

void replace_after_apply(std::shared_ptr<const Settings> settings, std::optional<Hotkey> hotkey,
                         std::optional<FileTime> mtime) {
  update([&](AppState& s) {
    s.settings = std::move(settings);
    s.hotkey = hotkey;
    s.applied_mtime = mtime;
    s.seen_mtime = mtime;
    s.file_mistake.reset();
  });
}

void replace_after_autostart_sync(std::shared_ptr<const Settings> settings,
                                  std::optional<FileTime> mtime) {
  update([&](AppState& s) {
    s.settings = std::move(settings);
    s.applied_mtime = mtime;
    s.seen_mtime = mtime;
  });
}

void set_google_signed_in(SignedIn state) {
  update([&](AppState& s) { s.google_signed_in = state; });
}

void set_file_mistake(std::string text) {
  update([&](AppState& s) { s.file_mistake = std::move(text); });
}

std::optional<std::string> settings_file_mistake() {
  return read<std::optional<std::string>>([](const AppState& s) { return s.file_mistake; })
      .value_or(std::nullopt);
}

std::optional<WatcherSnapshot> watcher_snapshot() {
  return read<WatcherSnapshot>([](const AppState& s) {
    return WatcherSnapshot{s.settings_path, s.applied_mtime, s.seen_mtime};
  });
}

std::optional<ReloadSnapshot> reload_snapshot() {
  return read<ReloadSnapshot>([](const AppState& s) {
    return ReloadSnapshot{s.settings, s.main_window, s.hotkey};
  });
}

std::optional<ApplySnapshot> apply_snapshot() {
  return read<ApplySnapshot>([](const AppState& s) {
    return ApplySnapshot{s.settings_path, s.settings, s.main_window, s.hotkey, s.file_mistake};
  });
}

std::optional<SyncSnapshot> sync_snapshot() {
  return read<SyncSnapshot>([](const AppState& s) {
    return SyncSnapshot{s.settings_path, s.settings};
  });
}

std::shared_ptr<const Settings> current_settings() {
  auto settings =
      read<std::shared_ptr<const Settings>>([](const AppState& s) { return s.settings; });
  if (settings && *settings) return *settings;
  return std::make_shared<const Settings>(
      Settings::default_for(current_language.load(std::memory_order_relaxed)));
}

std::filesystem::path settings_path() {
  if (auto path = app_state_settings_path()) return *path;
  return build_settings_path();
}

std::optional<std::filesystem::path> app_state_settings_path() {
  return read<std::filesystem::path>([](const AppState& s) { return s.settings_path; });
}

std::uint8_t google_signed_in() {
  return read<std::uint8_t>(
             [](const AppState& s) { return static_cast<std::uint8_t>(s.google_signed_in); })
      .value_or(static_cast<std::uint8_t>(SignedIn::unknown));
}

HWND main_window() { return main_hwnd.load(); }

void set_main_window(HWND window) { main_hwnd.store(window); }

}  // namespace tessivo::win

#include "win/update/update.h"

#include <memory>
#include <thread>

#include "win/base/text.h"
#include "win/http/http.h"
#include "win/update/update_files.h"
#include "win/update/update_host.h"

namespace tessivo::win {
namespace fs = std::filesystem;

namespace {

thread_local UpdateCell update_cell;

HWND as_window(WindowRef window) { return static_cast<HWND>(window); }

WinUpdaterHost& host() {
  thread_local WinUpdaterHost instance(built_in_update_site());
  return instance;
}

std::optional<std::wstring> environment(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return std::nullopt;
  value.resize(length);
  return value;
}

std::optional<fs::path> program_dir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return fs::path(path).parent_path();
    }
    if (path.size() >= 32768) return std::nullopt;
    path.resize(path.size() * 2);
  }
}

HttpResult<UpdateError> fetch(const HttpRequest& request, const HttpSink<UpdateError>& sink) {
  return http_get<UpdateError>(request, sink);
}

}  // namespace

bool running_copy_is_installed() {
  const auto local = environment(L"LOCALAPPDATA");
  return is_installed_copy(program_dir(), local ? std::optional<fs::path>(*local) : std::nullopt);
}

bool no_window_visible() {
  bool visible = false;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        if (!IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&visible));
  return !visible;
}

bool start_installer(const fs::path& installer) {
  const std::wstring parameters = wide(kInstallerParameters);
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", installer.c_str(), parameters.c_str(),
                                         nullptr, SW_HIDE);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string local_time_stamp() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return log_stamp(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
}

void post_update_report(HWND main_window, UpdateReport report) {
  auto box = std::make_unique<UpdateReport>(std::move(report));
  if (PostMessageW(main_window, kUpdateResultMessage, 0, reinterpret_cast<LPARAM>(box.get()))) {
    box.release();  // the main window's handler owns it now
  }
}

void update_thread(HWND main_window, const UpdateSite& site, bool download) {
  UpdateReport report = UpdateFailed{UpdateError::Disk};
  try {
    const UpdateCheckEffects effects{fetch, std::make_shared<WinUpdateFiles>(),
                                     [] { return std::chrono::steady_clock::now(); }};
    report = check_for_update(site, download, effects, [&](const UpdateReport& progress) {
      post_update_report(main_window, progress);
    });
  } catch (...) {
    // Out of memory or the like: still one final report, so that the next check can run.
  }
  post_update_report(main_window, std::move(report));
}

WinUpdaterHost::WinUpdaterHost(UpdateSite site)
    : site_(std::move(site)), files_(std::make_shared<WinUpdateFiles>()) {}

std::chrono::steady_clock::time_point WinUpdaterHost::now() {
  return std::chrono::steady_clock::now();
}

std::string WinUpdaterHost::local_stamp() { return local_time_stamp(); }

UpdateFiles& WinUpdaterHost::files() { return *files_; }

fs::path WinUpdaterHost::updates_dir() { return site_.updates_dir; }

void WinUpdaterHost::set_timer(WindowRef window, std::chrono::milliseconds period) {
  SetTimer(as_window(window), kUpdateTimer, static_cast<UINT>(period.count()), nullptr);
}

void WinUpdaterHost::start_check_thread(WindowRef window, bool download) {
  const HWND main_window = as_window(window);
  try {
    std::thread(update_thread, main_window, site_, download).detach();
  } catch (...) {
    post_update_report(main_window, UpdateFailed{UpdateError::Disk});
  }
}

bool WinUpdaterHost::autoupdate() { return host_autoupdate(); }

void WinUpdaterHost::notify_info(std::string_view title, std::string_view text) {
  host_notify_info(title, text);
}

void WinUpdaterHost::notify_error(std::string_view title, std::string_view text) {
  host_notify_error(title, text);
}

void WinUpdaterHost::push_updates(const nlohmann::json& status) { host_push_updates(status); }

bool WinUpdaterHost::no_window_visible() { return win::no_window_visible(); }

bool WinUpdaterHost::start_installer(const fs::path& installer) {
  return win::start_installer(installer);
}

void WinUpdaterHost::close_program(WindowRef window) {
  PostMessageW(as_window(window), WM_CLOSE, 0, 0);
}

void update_init(HWND main_window) {
  updater_init(update_cell, host(), main_window, running_copy_is_installed());
}

void update_tick() { updater_tick(update_cell, host()); }

void on_update_result(UpdateReport* box) {
  std::unique_ptr<UpdateReport> report(box);
  if (report) on_update_report(update_cell, host(), std::move(*report));
}

std::optional<std::string> update_menu_text() {
  return updater_menu_text(update_cell, host_autoupdate());
}

void install_update_from_menu() { updater_install(update_cell, host(), true); }

void install_update() { updater_install(update_cell, host(), false); }

void check_updates_now() { updater_check_now(update_cell, host()); }

nlohmann::json update_status_json() { return updater_status_json(update_cell); }

}  // namespace tessivo::win

#pragma once
// The privacy model's downloads, as the rest of the program reaches them: the one manager of
// the process, its download thread, and the main window's handler of its status messages.

#include <windows.h>

#include <nlohmann/json.hpp>
#include <optional>

namespace tessivo::win {

// Once at start-up: fixes the models folder (models_dir) and starts the download thread,
// which reports to `main_window` with AppMessage::kModelStatus.
void start_model_downloads(HWND main_window, bool enabled);
// The `privacy_filter` setting changed; returns at once.
void set_models_enabled(bool enabled);
// The settings page's pause; a repeated value still restarts a running transfer.
void set_models_paused(bool paused);
// Ends the download thread's wait as a control change does, so that it looks at the files
// again.
void wake_model_downloads();
// AppMessage::kModelStatus on the main window; `ready` when the last file was just verified.
void on_model_status(bool ready);
// Bytes done over bytes in all while the downloads are neither off nor finished.
std::optional<float> model_download_fraction();
// {"done", "problem", "speed", "state", "total"} for the settings page.
nlohmann::json models_status_json();
// The files are complete and verified and the downloads are not being switched off. The
// privacy model asks again once it holds its slot.
bool models_ready();

// Empties the privacy model's slot under its lock, dropping a loaded model; the download
// thread calls it when the downloads are switched off. The privacy model defines it.
void release_privacy_model();

}  // namespace tessivo::win

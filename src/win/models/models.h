#pragma once
// The privacy model's downloads, as the rest of the program reaches them: the one manager of
// the process, its download thread, and the main window's handler of its status messages.

#include <windows.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "win/models/privacy_seams.h"

namespace tessivo::win {

// Once at start-up: fixes the models folder (models_dir) and starts the download thread,
// which reports to `main_window` with AppMessage::kModelStatus.
void start_model_downloads(HWND main_window, bool enabled);
// The `privacy_filter` setting changed; returns at once.
void set_models_enabled(bool enabled);
// The settings page's pause; a repeated value still restarts a running transfer.
void set_models_paused(bool paused);
// AppMessage::kModelStatus on the main window; `ready` when the last file was just verified.
void on_model_status(bool ready);
// Bytes done over bytes in all while the downloads are neither off nor finished.
std::optional<float> model_download_fraction();
// {"done", "problem", "speed", "state", "total"} for the settings page.
nlohmann::json models_status_json();

}  // namespace tessivo::win

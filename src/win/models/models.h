#pragma once
// The privacy model's downloads, as the rest of the program reaches them.

#include <windows.h>

#include <optional>

namespace tessivo::win {

// Once at start-up: the download thread reports to `main_window` with AppMessage::kModelStatus.
void start_model_downloads(HWND main_window, bool enabled);
// The `privacy_filter` setting changed; returns at once.
void set_models_enabled(bool enabled);
// AppMessage::kModelStatus on the main window.
void on_model_status(bool ready);
// Bytes done over bytes in all while the downloads are neither off nor finished.
std::optional<float> model_download_fraction();

}  // namespace tessivo::win

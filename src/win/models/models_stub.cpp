// TEMPORARY: the privacy model's downloads are not built yet; these record their calls only.
#include "win/models/models.h"

#include <string>

#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void start_model_downloads(HWND, bool enabled) {
  record_stub_call(std::string("start_model_downloads(") + (enabled ? "true" : "false") + ")");
}

void set_models_enabled(bool enabled) {
  record_stub_call(std::string("set_models_enabled(") + (enabled ? "true" : "false") + ")");
}

void on_model_status(bool ready) {
  record_stub_call(std::string("on_model_status(") + (ready ? "true" : "false") + ")");
}

std::optional<float> model_download_fraction() { return std::nullopt; }

}  // namespace tessivo::win

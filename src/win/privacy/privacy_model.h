#pragma once
// The privacy model as the program runs it: ONNX Runtime's library opened by its absolute
// path in the models folder, the process's one runtime and model slot, and the masking
// thread's call (privacy_model_spans, declared in privacy/model_spans.h).

#include <filesystem>
#include <memory>

#include "base/error.h"
#include "privacy/privacy_model.h"

namespace tessivo::win {

// Opens the library at an absolute path, taking the libraries it needs from its own folder
// and System32 only: no copy in the current folder or on PATH is ever picked up.
Result<RuntimeLibrary> open_runtime_library(const std::filesystem::path& path);

// The model of the downloads in that models folder, through the process's one runtime.
Result<std::unique_ptr<PrivacyModel>> load_downloaded_privacy_model(
    const std::filesystem::path& models_dir);

}  // namespace tessivo::win

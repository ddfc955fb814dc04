#include "win/privacy/privacy_model.h"

#include <windows.h>

#include <thread>

#include "models/model_files.h"
#include "privacy/model_spans.h"
#include "win/app/notices.h"
#include "win/base/error.h"
#include "win/models/privacy_seams.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

// Both live as long as the process: the unloader thread uses them to the very end.
OnnxRuntime& runtime() {
  static auto* instance = new OnnxRuntime(open_runtime_library);
  return *instance;
}

class WinSlotHost : public ModelSlotHost {
 public:
  bool models_ready() override { return win::models_ready(); }
  Clock::time_point now() override { return Clock::now(); }
  bool sleep_for(Clock::duration duration) override {
    std::this_thread::sleep_for(duration);
    return true;
  }
  Result<std::unique_ptr<SlotModel>> load_model() override {
    auto model = load_downloaded_privacy_model(models_dir());
    if (!model) return std::unexpected(model.error());
    return std::unique_ptr<SlotModel>(std::move(*model));
  }
  void write_line(std::string_view line) override { print_error_line(line); }
  bool start_thread(std::function<void()> body) override {
    try {
      std::thread([body = std::move(body)] {
        for (;;) {
          try {
            body();
            return;
          } catch (...) {
            // Out of memory or the like: nothing leaves the thread, which begins again.
            Sleep(1000);
          }
        }
      }).detach();
      return true;
    } catch (...) {
      return false;
    }
  }
};

ModelSlot& slot() {
  static auto* host = new WinSlotHost();
  static auto* instance = new ModelSlot(*host);
  return *instance;
}

}  // namespace

Result<RuntimeLibrary> open_runtime_library(const std::filesystem::path& path) {
  if (!path.is_absolute()) return fail("the ONNX Runtime library's path is not absolute");
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return std::unexpected(last_os_error());
  std::shared_ptr<void> handle(module, [](void* m) { FreeLibrary(static_cast<HMODULE>(m)); });
  const FARPROC entry = GetProcAddress(module, "OrtGetApiBase");
  if (!entry) return fail("the ONNX Runtime library has no OrtGetApiBase");
  return RuntimeLibrary{
      reinterpret_cast<ort::OrtGetApiBaseFunction>(reinterpret_cast<void*>(entry)),
      std::move(handle)};
}

Result<std::unique_ptr<PrivacyModel>> load_downloaded_privacy_model(
    const std::filesystem::path& models_dir) {
  return load_privacy_model(runtime(), model_file_path(models_dir, MODEL_FILES[kRuntimeRow]),
                            model_folder_path(models_dir));
}

void release_privacy_model() { slot().release(); }

}  // namespace tessivo::win

namespace tessivo {

ModelSpans privacy_model_spans(std::string_view text) {
  return win::slot().privacy_model_spans(text);
}

}  // namespace tessivo

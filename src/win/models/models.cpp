#include "win/models/models.h"

#include <thread>

#include "models/model_downloads.h"
#include "text/text.h"
#include "win/app/messages.h"
#include "win/app/notices.h"
#include "win/http/http.h"
#include "win/models/model_disk.h"
#include "win/overlay/overlay.h"
#include "win/preferences/preferences.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

class WinModelHost : public ModelHost {
 public:
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
  void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
            std::optional<std::chrono::steady_clock::duration> at_most) override {
    if (at_most) {
      wake.wait_for(lock, *at_most);
    } else {
      wake.wait(lock);
    }
  }
  void post_status(void* main_window, bool became_ready) override {
    PostMessageW(static_cast<HWND>(main_window), AppMessage::kModelStatus, became_ready ? 1 : 0, 0);
  }
  void write_line(std::string_view line) override { print_error_line(line); }
  void release_privacy_model() override { win::release_privacy_model(); }
  ModelFiles& files() override { return files_; }
  HttpResult<RowAnswer> fetch(const HttpRequest& request,
                              const HttpSink<RowAnswer>& sink) override {
    return http_get<RowAnswer>(request, sink);
  }

 private:
  WinModelFiles files_;
};

// One manager for the life of the process: the detached thread uses it until the very end,
// so it is never destroyed.
ModelDownloads& downloads() {
  static auto* host = new WinModelHost();
  static auto* instance = new ModelDownloads(*host, MODEL_FILES);
  return *instance;
}

void download_thread() {
  for (;;) {
    try {
      downloads().model_download_thread();
    } catch (...) {
      // Out of memory or the like: nothing leaves the thread, which begins again.
      Sleep(1000);
    }
  }
}

}  // namespace

void start_model_downloads(HWND main_window, bool enabled) {
  downloads().start_model_downloads(main_window, enabled, models_dir());
  try {
    std::thread(download_thread).detach();
  } catch (...) {
    // No thread: the downloads stay off for this run.
  }
}

void set_models_enabled(bool enabled) { downloads().set_models_enabled(enabled); }

void set_models_paused(bool paused) { downloads().set_models_paused(paused); }

void wake_model_downloads() { downloads().wake_model_downloads(); }

void on_model_status(bool ready) {
  push_models(models_status_json());
  invalidate_overlay_chrome();
  if (ready) {
    notify_info(translate("Smart masking is ready"),
                translate("OpenAI Privacy Filter is downloaded: masking finds names and "
                          "addresses too."));
  }
}

std::optional<float> model_download_fraction() { return downloads().model_download_fraction(); }

nlohmann::json models_status_json() { return downloads().models_status_json(); }

bool models_ready() { return downloads().models_ready(); }

}  // namespace tessivo::win

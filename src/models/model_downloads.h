#pragma once
// The background manager of the privacy model's downloads: the control record the UI thread
// changes, the status record everybody reads, and the one download thread that fetches and
// verifies the files while the setting is on, waits and retries on problems, and deletes
// everything when it goes off. The platform gives the clock, the waits, the files, the
// transfers and the posting through ModelHost.
//
// The status and the control record have a mutex each; no code holds both, and neither is
// held while posting, writing a line, touching a file or releasing the privacy model.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "models/model_fetch.h"
#include "models/model_files.h"
#include "models/model_status.h"

namespace tessivo {

class ModelHost {
 public:
  virtual ~ModelHost() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  // Waits on `wake`, whose mutex `lock` holds, until woken (or spuriously) or, with a limit,
  // until it has passed.
  virtual void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                    std::optional<std::chrono::steady_clock::duration> at_most) = 0;
  // The main window's status message: wParam 1 when the last file was just verified.
  virtual void post_status(void* main_window, bool became_ready) = 0;
  virtual void write_line(std::string_view line) = 0;
  // Empties the privacy model's slot, which drops a loaded model and its session.
  virtual void release_privacy_model() = 0;
  virtual ModelFiles& files() = 0;
  virtual HttpResult<RowAnswer> fetch(const HttpRequest& request,
                                      const HttpSink<RowAnswer>& sink) = 0;
};

struct ModelControl {
  bool enabled = false;
  bool paused = false;             // never stored: every start of the program begins unpaused
  bool changed = false;            // ends the thread's waits; cleared at the top of each pass
  std::atomic<bool> abort{false};  // stops a running transfer at its next chunk
};

inline constexpr std::chrono::seconds kFirstDownloadDelay{20};
inline constexpr std::chrono::seconds kRetryDelay{120};
inline constexpr std::chrono::milliseconds kProgressTick{250};

class ModelDownloads {
 public:
  ModelDownloads(ModelHost& host, ModelFileTable rows);

  // Once, before the thread starts: the window that hears of changes (null: nobody), the
  // setting, and the absolute models folder.
  void start_model_downloads(void* main_window, bool enabled, std::filesystem::path models_dir);
  // Control changes: each stops a running transfer and ends the thread's wait, also when the
  // value repeats.
  void set_models_enabled(bool enabled);
  void set_models_paused(bool paused);
  void wake_model_downloads();

  std::optional<float> model_download_fraction() const;
  nlohmann::json models_status_json() const;
  DownloadStatus status() const;
  // Whether the files are complete and not being switched off; the privacy model reads it
  // again once it holds its slot.
  bool models_ready() const { return ready_.load(); }
  const std::filesystem::path& models_dir() const { return models_dir_; }
  const ModelFileTable& rows() const { return rows_; }

  // The download thread's body: passes for ever.
  [[noreturn]] void model_download_thread();

  // Waits up to `seconds` for a control change; whether one came (the flag stays set).
  bool wait_for_model_control(std::uint64_t seconds);
  // Every received chunk: false once a control change asks the transfer to stop.
  bool count_download_progress(ProgressTracker& tracker, std::uint64_t bytes);
  // `done` from the files and ".part" files on disk.
  void recount_downloaded_bytes();
  // Off first (so the privacy model no longer loads), then the slot, files and folders.
  void switch_off();

 private:
  void pass(bool& first_pass);
  void set_state(ModelState state);
  void wait_until_changed();
  void change_control(bool ModelControl::*field, bool value);
  bool all_present();
  bool present(const ModelFile& row);
  void post(bool became_ready);
  RowAnswer fetch_all();

  ModelHost& host_;
  const ModelFileTable rows_;
  std::filesystem::path models_dir_;
  std::atomic<void*> main_window_{nullptr};

  mutable std::mutex status_mutex_;
  DownloadStatus status_;
  std::atomic<bool> ready_{false};

  std::mutex control_mutex_;
  std::condition_variable control_wake_;
  ModelControl control_;
};

}  // namespace tessivo

#include "models/model_downloads.h"

#include <algorithm>
#include <string>

namespace tessivo {

ModelDownloads::ModelDownloads(ModelHost& host, ModelFileTable rows)
    : host_(host), rows_(std::move(rows)) {}

void ModelDownloads::start_model_downloads(void* main_window, bool enabled,
                                           std::filesystem::path models_dir) {
  models_dir_ = std::move(models_dir);
  main_window_.store(main_window);
  {
    std::lock_guard lock(control_mutex_);
    control_.enabled = enabled;
  }
  std::lock_guard lock(status_mutex_);
  status_.total = model_download_total(rows_);
}

void ModelDownloads::change_control(bool ModelControl::*field, bool value) {
  {
    std::lock_guard lock(control_mutex_);
    control_.*field = value;
    control_.changed = true;
    control_.abort.store(true);
  }
  control_wake_.notify_all();
}

void ModelDownloads::set_models_enabled(bool enabled) {
  change_control(&ModelControl::enabled, enabled);
}

void ModelDownloads::set_models_paused(bool paused) {
  change_control(&ModelControl::paused, paused);
}

void ModelDownloads::wake_model_downloads() { change_control(&ModelControl::changed, true); }

DownloadStatus ModelDownloads::status() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

std::optional<float> ModelDownloads::model_download_fraction() const {
  return download_fraction(status());
}

nlohmann::json ModelDownloads::models_status_json() const { return models_status_object(status()); }

void ModelDownloads::post(bool became_ready) {
  if (void* window = main_window_.load()) host_.post_status(window, became_ready);
}

void ModelDownloads::set_state(ModelState state) {
  bool different = false;
  {
    std::lock_guard lock(status_mutex_);
    different = status_.state != state;
    status_.state = state;
    if (state.kind != ModelState::Kind::Downloading) status_.speed = 0;
    ready_.store(state.kind == ModelState::Kind::Ready);
  }
  if (different) post(false);
}

void ModelDownloads::wait_until_changed() {
  std::unique_lock lock(control_mutex_);
  while (!control_.changed) host_.wait(lock, control_wake_, std::nullopt);
}

bool ModelDownloads::wait_for_model_control(std::uint64_t seconds) {
  std::unique_lock lock(control_mutex_);
  const auto start = host_.now();
  const std::chrono::steady_clock::duration limit = std::chrono::seconds(seconds);
  while (!control_.changed) {
    const auto passed = host_.now() - start;
    if (passed >= limit) break;
    host_.wait(lock, control_wake_, limit - passed);
  }
  return control_.changed;
}

bool ModelDownloads::count_download_progress(ProgressTracker& tracker, std::uint64_t bytes) {
  if (control_.abort.load()) return false;
  tracker.bytes += bytes;
  const auto now = host_.now();
  const auto elapsed = now - tracker.instant;
  bool tick = false;
  {
    std::lock_guard lock(status_mutex_);
    status_.done += bytes;
    if (elapsed >= kProgressTick) {
      const double sample =
          static_cast<double>(tracker.bytes) / std::chrono::duration<double>(elapsed).count();
      status_.speed = status_.speed == 0 ? sample : 0.7 * status_.speed + 0.3 * sample;
      tracker.instant = now;
      tracker.bytes = 0;
      tick = true;
    }
  }
  if (tick) post(false);
  return true;
}

bool ModelDownloads::present(const ModelFile& row) {
  return host_.files().file_size(model_file_path(models_dir_, row)) == row.size;
}

bool ModelDownloads::all_present() {
  return std::all_of(rows_.begin(), rows_.end(),
                     [&](const ModelFile& row) { return present(row); });
}

void ModelDownloads::recount_downloaded_bytes() {
  std::uint64_t done = 0;
  for (const ModelFile& row : rows_) {
    if (present(row)) {
      done += row.member ? row.member->length : row.size;
    } else if (!row.member) {
      // A member is fetched whole into memory each time: its ".part" file never counts.
      const auto part = host_.files().file_size(part_path(model_file_path(models_dir_, row)));
      done += std::min(part.value_or(0), row.size);
    }
  }
  {
    std::lock_guard lock(status_mutex_);
    status_.done = done;
  }
  post(false);
}

void ModelDownloads::switch_off() {
  // Published before the slot is emptied: a masking run that already saw Ready finds the
  // flag cleared once it holds the slot, and does not load the model again from files that
  // are about to go.
  set_state(ModelState::off());
  host_.release_privacy_model();
  ModelFiles& files = host_.files();
  for (const ModelFile& row : rows_) {
    const auto path = model_file_path(models_dir_, row);
    files.remove_file(path);
    files.remove_file(part_path(path));
  }
  files.remove_folder(models_dir_ / kModelFolder);
  files.remove_folder(models_dir_ / kRuntimeFolder);
}

RowAnswer ModelDownloads::fetch_all() {
  const RowEffects effects{host_.files(),
                           [this](const HttpRequest& request, const HttpSink<RowAnswer>& sink) {
                             return host_.fetch(request, sink);
                           },
                           [this] { return host_.now(); },
                           [this](ProgressTracker& tracker, std::uint64_t bytes) {
                             return count_download_progress(tracker, bytes);
                           }};
  for (const ModelFile& row : rows_) {
    const RowAnswer answer = fetch_model_file(row, models_dir_, effects);
    if (answer != RowAnswer::Done) return answer;
  }
  return RowAnswer::Done;
}

void ModelDownloads::pass(bool& first_pass) {
  bool enabled = false, paused = false;
  {
    std::lock_guard lock(control_mutex_);
    control_.changed = false;
    control_.abort.store(false);
    enabled = control_.enabled;
    paused = control_.paused;
  }
  recount_downloaded_bytes();
  if (!enabled) {
    switch_off();
    wait_until_changed();
    return;
  }
  if (all_present()) {
    set_state(ModelState::ready());
    wait_until_changed();
    return;
  }
  if (paused) {
    set_state(ModelState::paused());
    wait_until_changed();
    return;
  }
  if (first_pass) {
    set_state(ModelState::waiting());
    if (wait_for_model_control(kFirstDownloadDelay.count())) {
      first_pass = false;
      return;
    }
  }
  set_state(ModelState::downloading());
  const RowAnswer answer = fetch_all();
  first_pass = false;
  if (answer == RowAnswer::Done) {
    recount_downloaded_bytes();
    set_state(ModelState::ready());
    host_.write_line("OpenAI Privacy Filter is downloaded");
    post(true);
  } else if (const auto problem = row_problem(answer)) {
    host_.write_line("The download of OpenAI Privacy Filter stopped: " +
                     std::string(model_problem_log_name(*problem)));
    set_state(ModelState::waiting(problem));
    wait_for_model_control(kRetryDelay.count());
  }
}

void ModelDownloads::model_download_thread() {
  bool first_pass = true;
  for (;;) pass(first_pass);
}

}  // namespace tessivo

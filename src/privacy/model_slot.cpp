#include "privacy/model_slot.h"

#include <cstdio>
#include <string>

namespace tessivo {

ModelSpans ModelSlot::privacy_model_spans(std::string_view text) {
  if (!host_.models_ready()) return {ModelSpans::NotDownloaded{}};
  std::lock_guard lock(mutex_);
  // The switch-off publishes its state before it empties the slot: a call that waited for
  // the slot meanwhile must not load the files that are about to be deleted.
  if (!host_.models_ready()) return {ModelSpans::NotDownloaded{}};
  if (!model_) {
    const Clock::time_point start = host_.now();
    auto loaded = host_.load_model();
    if (!loaded) return {ModelSpans::Failed{loaded.error().text()}};
    model_ = std::move(*loaded);
    const float seconds = std::chrono::duration<float>(host_.now() - start).count();
    char line[96];
    std::snprintf(line, sizeof line, "OpenAI Privacy Filter loaded in %.1f s",
                  static_cast<double>(seconds));
    host_.write_line(line);
    if (!unloader_started_.exchange(true) &&
        !host_.start_thread([this] { privacy_filter_unloader(); })) {
      unloader_started_ = false;  // the next load tries again
    }
  }
  last_use_ = host_.now();
  auto spans = model_->spans(text);
  if (!spans) return {ModelSpans::Failed{spans.error().text()}};
  return {ModelSpans::Spans{std::move(*spans)}};
}

void ModelSlot::privacy_filter_unloader() {
  while (host_.sleep_for(kUnloaderPeriod)) let_go_if_idle();
}

void ModelSlot::let_go_if_idle() {
  std::lock_guard lock(mutex_);
  if (model_ && host_.now() - last_use_ > kIdleLimit) {
    model_.reset();
    host_.write_line("OpenAI Privacy Filter let go");
  }
}

void ModelSlot::release() {
  std::lock_guard lock(mutex_);
  model_.reset();
}

bool ModelSlot::holds_model() {
  std::lock_guard lock(mutex_);
  return model_ != nullptr;
}

}  // namespace tessivo

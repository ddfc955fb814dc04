#pragma once
// The process's one slot for the privacy model: loaded on the first masking run that needs
// it while the downloads are ready, kept behind one mutex for whole calls (loading and
// inference), and let go by an unloader thread after ten minutes without use. The clock, the
// waits, the loading, the error stream and the thread come from a host, so tests can drive
// it on a fake clock.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "mask/private_span.h"
#include "privacy/model_spans.h"

namespace tessivo {

// A loaded model, as the slot keeps it.
class SlotModel {
 public:
  virtual ~SlotModel() = default;
  virtual Result<std::vector<PrivateSpan>> spans(std::string_view text) = 0;
};

class ModelSlotHost {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~ModelSlotHost() = default;

  // The downloads' state is Ready (read under their own lock, released again).
  virtual bool models_ready() = 0;
  virtual Clock::time_point now() = 0;
  // Waits that long; false ends the unloader (only a test's clock answers false).
  virtual bool sleep_for(Clock::duration duration) = 0;
  virtual Result<std::unique_ptr<SlotModel>> load_model() = 0;
  // One line of the error stream, without its line feed.
  virtual void write_line(std::string_view line) = 0;
  // Starts the body on a thread of its own that outlives the call; false when none starts.
  virtual bool start_thread(std::function<void()> body) = 0;
};

class ModelSlot {
 public:
  using Clock = ModelSlotHost::Clock;
  static constexpr std::chrono::seconds kUnloaderPeriod{30};
  static constexpr std::chrono::seconds kIdleLimit{600};

  explicit ModelSlot(ModelSlotHost& host) : host_(host) {}
  ModelSlot(const ModelSlot&) = delete;
  ModelSlot& operator=(const ModelSlot&) = delete;

  // The model's findings in the text; may block while another call holds the slot.
  ModelSpans privacy_model_spans(std::string_view text);
  // The unloader thread's body: every 30 seconds, let_go_if_idle.
  void privacy_filter_unloader();
  // Drops the model when more than 600 seconds have passed since its last use.
  void let_go_if_idle();
  // Drops a loaded model (the downloads' switch-off).
  void release();
  bool holds_model();

 private:
  ModelSlotHost& host_;
  std::mutex mutex_;
  std::unique_ptr<SlotModel> model_;
  Clock::time_point last_use_{};
  std::atomic<bool> unloader_started_{false};
};

}  // namespace tessivo

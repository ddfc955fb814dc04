#include "base/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tessivo {

struct TaskGroup::State {
  std::atomic<uint32_t> unfinished = 0;
  std::mutex mutex;  // for `error` and for waiting
  std::condition_variable finished;
  std::exception_ptr error;
};

namespace {

constexpr auto kSpinTime = std::chrono::microseconds(300);

struct Job {
  std::function<void()> task;
  std::shared_ptr<TaskGroup::State> group;
};

void run_job(Job& job) noexcept {
  std::exception_ptr error;
  try {
    job.task();
  } catch (...) {
    error = std::current_exception();
  }
  job.task = nullptr;  // what the task holds goes before its group hears that it ran
  TaskGroup::State& g = *job.group;
  if (error) {
    const std::lock_guard lock(g.mutex);
    if (!g.error) g.error = error;
  }
  if (g.unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    const std::lock_guard lock(g.mutex);
    g.finished.notify_all();
  }
}

// Four threads, started on first use: enough for the work that overlaps the screen's blit,
// and for three parts of a pass besides the caller's own.
constexpr uint32_t kThreads = 4;

class Workers {
 public:
  // Never destroyed: its threads sleep until the process ends them.
  static Workers& shared() {
    static Workers* const workers = new Workers();
    return *workers;
  }

  // False, with the job left as it was, when no thread can be had or the queue cannot grow.
  bool post(Job& job) noexcept {
    try {
      const std::lock_guard lock(mutex_);
      if (threads_ == 0 && !start_threads()) return false;
      queue_.push_back(std::move(job));
    } catch (const std::exception&) {
      return false;
    }
    wake_.notify_one();
    return true;
  }

  // The group's jobs that no worker has begun, taken out of the queue.
  std::vector<Job> take_back(const TaskGroup::State* group) {
    std::vector<Job> taken;
    const std::lock_guard lock(mutex_);
    for (auto i = queue_.begin(); i != queue_.end();) {
      if (i->group.get() == group) {
        taken.push_back(std::move(*i));
        i = queue_.erase(i);
      } else {
        ++i;
      }
    }
    return taken;
  }

 private:
  bool start_threads() {
    if (failed_) return false;
    for (uint32_t i = 0; i < kThreads; ++i) {
      try {
        std::thread([this] { run(); }).detach();
        ++threads_;
      } catch (const std::system_error&) {
        break;  // the threads made so far serve
      }
    }
    failed_ = threads_ == 0;
    return !failed_;
  }

  void run() noexcept {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty(); });
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      run_job(job);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  uint32_t threads_ = 0;
  bool failed_ = false;
};

}  // namespace

TaskGroup::TaskGroup() : state_(std::make_shared<State>()) {}

TaskGroup::~TaskGroup() {
  try {
    wait();
  } catch (...) {
    // A task's failure that nobody waited for is dropped with the group.
  }
}

void TaskGroup::start(std::function<void()> task) {
  state_->unfinished.fetch_add(1, std::memory_order_relaxed);
  Job job{std::move(task), state_};
  if (!Workers::shared().post(job)) run_job(job);
}

void TaskGroup::wait() {
  for (Job& job : Workers::shared().take_back(state_.get())) run_job(job);
  // The tasks begun last usually end a moment later: looking for that a little while spares
  // the sleep and the wake-up, which cost far more on some systems.
  const auto give_up = std::chrono::steady_clock::now() + kSpinTime;
  while (state_->unfinished.load(std::memory_order_acquire) != 0 &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }
  std::unique_lock lock(state_->mutex);
  state_->finished.wait(lock,
                        [this] { return state_->unfinished.load(std::memory_order_acquire) == 0; });
  if (std::exception_ptr error = std::exchange(state_->error, nullptr)) {
    lock.unlock();
    std::rethrow_exception(error);
  }
}

void run_parts(uint32_t count, const std::function<void(uint32_t)>& part) {
  if (count == 0) return;
  std::optional<TaskGroup> group;
  if (count > 1) {
    try {
      group.emplace();
    } catch (const std::bad_alloc&) {
      // Out of memory for the group: every part runs here instead.
    }
  }
  if (!group) {
    for (uint32_t i = 0; i < count; ++i) part(i);
    return;
  }
  for (uint32_t i = 1; i < count; ++i) group->start([&part, i] { part(i); });
  part(0);
  group->wait();
}

uint32_t part_count(uint64_t units, uint64_t minimum) {
  // A pass over memory gains little beyond four threads, and each thread woken costs.
  const uint64_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  return uint32_t(std::clamp<uint64_t>(units / std::max<uint64_t>(minimum, 1), 1, cores));
}

}  // namespace tessivo

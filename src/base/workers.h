#pragma once
// A few threads kept for the process's life, for passes over screen-sized buffers that are split
// across cores, and for work that overlaps a blocking call. They hold no buffers of their own.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace tessivo {

// Tasks started on the shared workers, waited for together. A task that no worker has begun
// when `wait` is called runs on the waiting thread, so a group always finishes, however busy
// the workers are. The destructor waits too (and drops a task's exception).
class TaskGroup {
 public:
  TaskGroup();
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Hands the task to a worker; runs it here when no worker can be had.
  void start(std::function<void()> task);
  // Returns when every task started has run; rethrows the first exception one of them threw.
  void wait();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Runs part(0) .. part(count - 1), on the shared workers and on this thread, and returns when
// all have run; rethrows the first exception a part threw.
void run_parts(uint32_t count, const std::function<void(uint32_t)>& part);

// How many parts a pass over `units` is worth splitting into: one a core (up to four), each
// of at least `minimum` units; 1 when it is not worth a thread.
uint32_t part_count(uint64_t units, uint64_t minimum);

}  // namespace tessivo

#pragma once
// The worker threads' results that reach the overlay while one of its handlers runs. A modal
// loop inside a handler (a dialog, a message box) dispatches messages while the handler still
// holds the overlay's state; a result arriving then waits here, in arrival order, and is
// handled as soon as the state is free again, instead of being lost.

#include <deque>
#include <optional>
#include <utility>

#include "base/ui_cell.h"
#include "editor/results.h"

namespace tessivo {

class ResultQueue {
 public:
  void push(OverlayResult result) { waiting_.push_back(std::move(result)); }
  std::optional<OverlayResult> pop() {
    if (waiting_.empty()) return std::nullopt;
    OverlayResult next = std::move(waiting_.front());
    waiting_.pop_front();
    return next;
  }
  bool empty() const { return waiting_.empty(); }
  std::size_t size() const { return waiting_.size(); }
  // Frees every waiting result unread.
  void clear() { waiting_.clear(); }

 private:
  std::deque<OverlayResult> waiting_;
};

// Hands the waiting results, oldest first, to `deliver` with the borrowed state for as long as
// the state is free. While it is in use they keep waiting for its holder, who calls this when
// it lets go; when there is no state at all nobody can take them and they are freed.
template <typename T, typename Deliver>
void deliver_waiting(UiCell<T>& cell, ResultQueue& queue, Deliver&& deliver) {
  while (!queue.empty()) {
    auto state = cell.borrow();
    if (!state) {
      if (state.error() == BorrowError::Empty) queue.clear();
      return;
    }
    deliver(**state, std::move(*queue.pop()));
  }
}

// A result just received: handled at once when the state is free, else it waits its turn.
template <typename T, typename Deliver>
void deliver_result(UiCell<T>& cell, ResultQueue& queue, OverlayResult result, Deliver&& deliver) {
  queue.push(std::move(result));
  deliver_waiting(cell, queue, std::forward<Deliver>(deliver));
}

}  // namespace tessivo

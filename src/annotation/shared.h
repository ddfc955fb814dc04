#pragma once
// An immutable payload that copies of a shape share, so that an undo snapshot costs one
// reference per point list, text or mask rather than a copy of it.
//
// Readers get const references only. The one way to change the value is edit(), which first
// copies it when anyone else holds it, and hands the mutable value to a callback so that no
// mutable reference outlives the edit: a copy taken later can never see a change.

#include <atomic>
#include <memory>
#include <utility>

namespace tessivo {

template <class T>
class Shared {
 public:
  Shared() = default;
  explicit Shared(T value) : value_(std::make_shared<T>(std::move(value))) {}

  const T& get() const { return value_ ? *value_ : empty(); }

  // Calls `change` with the value, which no one else holds by then.
  template <class F>
  void edit(F&& change) {
    if (!value_) {
      value_ = std::make_shared<T>();
    } else if (value_.use_count() != 1) {
      value_ = std::make_shared<T>(*value_);
    } else {
      // A copy just released on another thread finished reading before its release.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    std::forward<F>(change)(*value_);
  }

 private:
  static const T& empty() {
    static const T value{};
    return value;
  }

  // Never handed out: every holder sees the value through get() or edit().
  std::shared_ptr<T> value_;
};

}  // namespace tessivo

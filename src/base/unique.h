#pragma once
// Owns one resource of a kind described by Traits: `type`, `invalid()` and `close(value)`.
// The Windows kinds (handles, GDI objects, icons, keys...) are in win/base/handles.h.

#include <utility>

namespace tessivo {

template <typename Traits>
class Unique {
 public:
  using type = typename Traits::type;

  Unique() = default;
  explicit Unique(type value) : value_(value) {}
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  Unique(Unique&& other) noexcept : value_(other.release()) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Unique() { reset(); }

  type get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::invalid(); }

  type release() { return std::exchange(value_, Traits::invalid()); }
  void reset(type value = Traits::invalid()) {
    type old = std::exchange(value_, value);
    if (old != Traits::invalid()) Traits::close(old);
  }
  // For functions that hand a new resource back through a pointer: the old one is closed.
  type* put() {
    reset();
    return &value_;
  }

 private:
  type value_ = Traits::invalid();
};

}  // namespace tessivo

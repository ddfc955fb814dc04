#pragma once
// State owned by the UI thread, one `thread_local UiCell<T>` per module. A borrow is
// exclusive: a second borrow while the first lives (a window procedure re-entered from a
// modal loop) is refused with Busy instead of aliasing the state.

#include <expected>
#include <optional>
#include <utility>

namespace tessivo {

enum class BorrowError { Empty, Busy };

template <typename T>
class UiCell {
 public:
  class Borrow {
   public:
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    Borrow(Borrow&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    Borrow& operator=(Borrow&&) = delete;
    ~Borrow() {
      if (cell_) cell_->borrowed_ = false;
    }
    T& operator*() const { return *cell_->value_; }
    T* operator->() const { return &*cell_->value_; }

   private:
    friend class UiCell;
    explicit Borrow(UiCell* cell) : cell_(cell) { cell_->borrowed_ = true; }
    UiCell* cell_;
  };

  UiCell() = default;
  UiCell(const UiCell&) = delete;
  UiCell& operator=(const UiCell&) = delete;

  bool has_value() const { return value_.has_value(); }
  bool is_borrowed() const { return borrowed_; }

  std::expected<Borrow, BorrowError> borrow() {
    if (borrowed_) return std::unexpected(BorrowError::Busy);
    if (!value_) return std::unexpected(BorrowError::Empty);
    return Borrow(this);
  }

  // Stores a value, handing back the one it replaces; refused while borrowed.
  std::expected<std::optional<T>, BorrowError> replace(T value) {
    if (borrowed_) return std::unexpected(BorrowError::Busy);
    std::optional<T> old = std::move(value_);
    value_.emplace(std::move(value));
    return old;
  }

  // Empties the cell; the caller drops the value, which runs its release actions.
  std::expected<std::optional<T>, BorrowError> take() {
    if (borrowed_) return std::unexpected(BorrowError::Busy);
    std::optional<T> old = std::move(value_);
    value_.reset();
    return old;
  }

 private:
  std::optional<T> value_;
  bool borrowed_ = false;
};

}  // namespace tessivo

#include "annotation/history.h"

#include <utility>

namespace tessivo {
namespace {

// Moves the top of `from` into `shapes`, whose list goes onto `to`.
bool step(std::vector<ShapeList>& from, std::vector<ShapeList>& to, ShapeList& shapes) {
  if (from.empty()) return false;
  to.push_back(std::move(shapes));
  shapes = std::move(from.back());
  from.pop_back();
  return true;
}

}  // namespace

void ShapeHistory::snapshot() {
  undo_.push_back(shapes);
  redo_.clear();
}

bool ShapeHistory::undo() { return step(undo_, redo_, shapes); }

bool ShapeHistory::redo() { return step(redo_, undo_, shapes); }

void ShapeHistory::drop_unchanged_snapshot() {
  if (!undo_.empty() && undo_.back() == shapes) undo_.pop_back();
}

}  // namespace tessivo

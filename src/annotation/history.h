#pragma once
// The committed shapes of an editing session with their undo and redo stacks.
//
// Every stack element is a complete list as it was; copies share the shapes' point lists,
// texts and masks (see Shared), so a snapshot costs one small record per shape, and a shape
// changed later is copied then, without touching the snapshots.

#include <vector>

#include "annotation/shape.h"

namespace tessivo {

using ShapeList = std::vector<Shape>;

class ShapeHistory {
 public:
  // Painting order: the first shape lies lowest.
  ShapeList shapes;

  // Before any change to `shapes`: remembers them for undo and forgets what was undone.
  void snapshot();
  // False, changing nothing, when there is nothing to undo (redo).
  bool undo();
  bool redo();
  // After an edit that took its snapshot in advance: drops that snapshot when the shapes are
  // still equal to it, so that the edit leaves no undo step.
  void drop_unchanged_snapshot();

  const std::vector<ShapeList>& undo_stack() const { return undo_; }
  const std::vector<ShapeList>& redo_stack() const { return redo_; }

 private:
  std::vector<ShapeList> undo_;
  std::vector<ShapeList> redo_;
};

}  // namespace tessivo

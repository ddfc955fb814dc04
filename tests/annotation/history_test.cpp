#include "annotation/history.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace tessivo {
namespace {

Shape line(float x) { return {Line{x, 0, x + 10, 10}, {0, 0, 0, 255}, 4}; }

std::vector<float> starts(const ShapeList& shapes) {
  std::vector<float> xs;
  for (const Shape& s : shapes) xs.push_back(std::get<Line>(s.geometry).x1);
  return xs;
}

void add(ShapeHistory& history, float x) {
  history.snapshot();
  history.shapes.push_back(line(x));
}

using Xs = std::vector<float>;

TEST(ShapeHistory, UndoAndRedoStepThroughTheActions) {
  ShapeHistory history;
  EXPECT_FALSE(history.undo());
  EXPECT_FALSE(history.redo());
  add(history, 1);
  add(history, 2);
  add(history, 3);

  const Xs after_undo[] = {{1, 2}, {1}, {}};
  for (const Xs& expected : after_undo) {
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(starts(history.shapes), expected);
  }
  EXPECT_FALSE(history.undo());
  EXPECT_EQ(starts(history.shapes), Xs{});

  const Xs after_redo[] = {{1}, {1, 2}, {1, 2, 3}};
  for (const Xs& expected : after_redo) {
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(starts(history.shapes), expected);
  }
  EXPECT_FALSE(history.redo());

  // A new action after an undo forgets what was undone.
  ASSERT_TRUE(history.undo());
  add(history, 4);
  EXPECT_TRUE(history.redo_stack().empty());
  EXPECT_FALSE(history.redo());
  EXPECT_EQ(starts(history.shapes), (Xs{1, 2, 4}));
  ASSERT_TRUE(history.undo());
  EXPECT_EQ(starts(history.shapes), (Xs{1, 2}));
}

TEST(ShapeHistory, SnapshotsAreIndependentOfLaterChanges) {
  ShapeHistory history;
  add(history, 1);
  add(history, 2);
  history.snapshot();
  history.shapes[0] = line(7);
  history.shapes.erase(history.shapes.begin() + 1);
  ASSERT_TRUE(history.undo());
  EXPECT_EQ(starts(history.shapes), (Xs{1, 2}));
  ASSERT_TRUE(history.redo());
  EXPECT_EQ(starts(history.shapes), (Xs{7}));
}

TEST(ShapeHistory, DropUnchangedSnapshotAfterADrag) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Shape before;
    Shape after;
    bool dropped;
  };
  const Case cases[] = {
      {"moved by 0 px", line(5), line(5 + 0.0f), true},
      {"moved by 1 px", line(5), line(6), false},
      {"0 became -0", line(0), line(-0.0f), true},
      {"not a number never equals itself", line(kNaN), line(kNaN), false},
      {"a stroke whose points are shared",
       {Freehand({{1, 2}, {3, 4}}), {}, 2},
       {Freehand({{1, 2}, {3, 4}}), {}, 2},
       true},
  };
  for (const Case& c : cases) {
    ShapeHistory history;
    add(history, 100);
    history.shapes.push_back(c.before);
    history.snapshot();  // the press on the shape
    history.shapes[1] = c.after;
    history.drop_unchanged_snapshot();
    EXPECT_EQ(history.undo_stack().size(), c.dropped ? 1u : 2u) << c.name;
  }

  ShapeHistory empty;
  empty.drop_unchanged_snapshot();
  EXPECT_TRUE(empty.undo_stack().empty());
}

// The addresses of the point lists that the current list and every snapshot refer to.
std::set<const void*> point_payloads(const ShapeHistory& history) {
  std::set<const void*> payloads;
  const auto collect = [&](const ShapeList& shapes) {
    for (const Shape& s : shapes) payloads.insert(&std::get<Freehand>(s.geometry).points());
  };
  collect(history.shapes);
  for (const ShapeList& list : history.undo_stack()) collect(list);
  for (const ShapeList& list : history.redo_stack()) collect(list);
  return payloads;
}

TEST(ShapeHistory, SnapshotsShareThePointsTheyDoNotChange) {
  constexpr std::size_t kShapes = 100;
  constexpr std::size_t kPoints = 1000;
  constexpr std::size_t kSnapshots = 2000;
  ShapeHistory history;
  for (std::size_t i = 0; i < kShapes; ++i) {
    std::vector<ShapePoint> points;
    for (std::size_t k = 0; k < kPoints; ++k) {
      points.push_back({static_cast<float>(k), static_cast<float>(i)});
    }
    history.shapes.push_back({Freehand(std::move(points)), {}, 2});
  }
  for (std::size_t i = 0; i < kSnapshots; ++i) history.snapshot();
  ASSERT_EQ(history.undo_stack().size(), kSnapshots);
  EXPECT_EQ(point_payloads(history).size(), kShapes) << "no snapshot copied a point list";

  // Growing a stroke after the snapshots copies its points once; the snapshots keep theirs.
  auto& grown = std::get<Freehand>(history.shapes[0].geometry);
  grown.append({-1, -1});
  grown.append({-2, -2});
  EXPECT_EQ(point_payloads(history).size(), kShapes + 1);
  EXPECT_EQ(grown.points().size(), kPoints + 2);
  const auto& kept = std::get<Freehand>(history.undo_stack().back()[0].geometry).points();
  EXPECT_EQ(kept.size(), kPoints);
  EXPECT_EQ(kept.back(), (ShapePoint{kPoints - 1.0f, 0}));

  for (std::size_t i = 0; i < kSnapshots; ++i) ASSERT_TRUE(history.undo());
  EXPECT_FALSE(history.undo());
  EXPECT_EQ(std::get<Freehand>(history.shapes[0].geometry).points().size(), kPoints);
  EXPECT_EQ(point_payloads(history).size(), kShapes + 1);
}

}  // namespace
}  // namespace tessivo

#include "selection/selection.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace tessivo {
namespace {

using Kind = SelectionHit::Kind;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

Selection region(IntRect r) { return {true, r}; }

SelectionHit edges(bool left, bool top, bool right, bool bottom) {
  return {Kind::Edges, {left, top, right, bottom}};
}
const SelectionHit kInside{Kind::Inside, {}};
const SelectionHit kOutside{Kind::Outside, {}};

TEST(SelectionHitTest, BandsAroundTheEdges) {
  const Selection s = region({100, 100, 200, 160});
  struct Case {
    int32_t x, y;
    SelectionHit expected;
  };
  const Case cases[] = {
      {150, 130, kInside},
      {94, 130, edges(true, false, false, false)},   // exactly t left of the left edge
      {93, 130, kOutside},                           // one more
      {106, 130, edges(true, false, false, false)},  // t inside
      {107, 130, kInside},
      {205, 130, edges(false, false, true, false)},  // t - 1 right of the right edge
      {206, 130, kOutside},                          // exactly t right of it: outside
      {194, 130, edges(false, false, true, false)},
      {150, 94, edges(false, true, false, false)},
      {150, 165, edges(false, false, false, true)},
      {150, 166, kOutside},                       // exactly t below the bottom
      {94, 94, edges(true, true, false, false)},  // corners
      {205, 165, edges(false, false, true, true)},
      {94, 165, edges(true, false, false, true)},
      {205, 94, edges(false, true, true, false)},
      {94, 200, kOutside},  // beside the band, far below
      {kMin, kMax, kOutside},
  };
  for (const Case& c : cases) EXPECT_EQ(s.hit(c.x, c.y, 6), c.expected) << c.x << ", " << c.y;
}

TEST(SelectionHitTest, NarrowRegionsTakeTheNearerEdgeAndTheFirstOnATie) {
  const Selection narrow = region({100, 100, 104, 104});
  EXPECT_EQ(narrow.hit(102, 102, 6), edges(true, true, false, false));  // 2 px from all four
  EXPECT_EQ(narrow.hit(103, 102, 6), edges(false, true, true, false));
  EXPECT_EQ(narrow.hit(102, 103, 6), edges(true, false, false, true));
  EXPECT_EQ(narrow.hit(98, 103, 6), edges(true, false, false, true));
  const Selection thin = region({100, 100, 101, 300});
  EXPECT_EQ(thin.hit(100, 200, 6), edges(true, false, false, false));
  EXPECT_EQ(thin.hit(101, 200, 6), edges(false, false, true, false));
}

TEST(SelectionHitTest, NoRegionAndZeroTolerance) {
  EXPECT_EQ(Selection{}.hit(150, 130, 6), kOutside);
  const Selection s = region({100, 100, 200, 160});
  EXPECT_EQ(s.hit(100, 130, 0), edges(true, false, false, false));
  EXPECT_EQ(s.hit(199, 130, 0), kInside);
  EXPECT_EQ(s.hit(200, 130, 0), kOutside);
  EXPECT_EQ(s.hit(kMin, kMin, kMax), kOutside);  // the band arithmetic does not wrap
}

// A 1920x1080 frozen screen with one window that hangs off its right edge.
class SelectionDragTest : public ::testing::Test {
 protected:
  const IntRect bounds{0, 0, 1920, 1080};
  const IntRect window{1800, 500, 2100, 700};
  Selection selection;
  SelectionDrag drag;
  std::optional<IntRect> snap;
  std::optional<IntRect> hover = IntRect{1, 2, 3, 4};

  // A press, moves to each point, a release; the press over the window when `over_window`.
  void new_drag(IntPoint press, std::vector<IntPoint> moves, bool over_window) {
    snap = over_window ? std::optional(window) : std::nullopt;
    selection.begin_drag(drag, bounds, press.x, press.y, 6);
    for (const IntPoint p : moves) selection.drag_to(drag, bounds, p.x, p.y);
    selection.finish_drag(drag, bounds, snap, hover);
  }
};

TEST_F(SelectionDragTest, ClickSelectsTheWindowUnderThePress) {
  struct Case {
    const char* name;
    int32_t dx, dy;
    bool over_window;
    Selection expected;
  };
  const IntRect clipped{1800, 500, 1920, 700};
  const Case cases[] = {
      {"a click over a window", 0, 0, true, region(clipped)},
      {"a click over no window", 0, 0, false, Selection{false, {1850, 600, 1850, 600}}},
      {"4 x 4 over a window", 4, 4, true, region(clipped)},
      {"4 x 4 over no window", 4, 4, false, region({1850, 600, 1854, 604})},
      {"5 x 1 over a window", 5, 1, true, region({1850, 600, 1855, 601})},
      {"1 x 5 over a window", 1, 5, true, region({1850, 600, 1851, 605})},
      {"4 px along one axis over a window", 4, 0, true, region(clipped)},
      {"9 px along one axis over no window", 9, 0, false, Selection{false, {1850, 600, 1859, 600}}},
  };
  for (const Case& c : cases) {
    selection = {};
    hover = IntRect{1, 2, 3, 4};
    new_drag({1850, 600}, {{1850 + c.dx, 600 + c.dy}}, c.over_window);
    EXPECT_EQ(selection.valid, c.expected.valid) << c.name;
    if (c.expected.valid) {
      EXPECT_EQ(selection.rect, c.expected.rect) << c.name;
    }
    EXPECT_TRUE(drag.is_none()) << c.name;
    EXPECT_EQ(snap, std::nullopt) << c.name;
    EXPECT_EQ(hover, std::nullopt) << c.name;
  }
  selection = {};
  new_drag({1850, 600}, {}, true);  // no pointer move at all between press and release
  EXPECT_EQ(selection, region(clipped));
}

TEST_F(SelectionDragTest, NewRegionFollowsThePointerInsideTheBounds) {
  selection.begin_drag(drag, bounds, 2000, -50, 6);  // pressed beyond the corner: clamped
  EXPECT_EQ(drag, (SelectionDrag{SelectionDrag::New{{1920, 0}}}));
  selection.drag_to(drag, bounds, 1000, 2000);
  EXPECT_EQ(selection, region({1000, 0, 1920, 1080}));  // both far ends included
  selection.drag_to(drag, bounds, 500, 0);              // back onto the anchor's row
  EXPECT_FALSE(selection.valid);
  selection.drag_to(drag, bounds, 500, 10);
  EXPECT_EQ(selection, region({500, 0, 1920, 10}));
}

TEST_F(SelectionDragTest, APressOutsideDropsTheOldRegion) {
  selection = region({100, 100, 400, 300});
  selection.begin_drag(drag, bounds, 600, 600, 6);
  EXPECT_FALSE(selection.valid);
  EXPECT_EQ(drag, (SelectionDrag{SelectionDrag::New{{600, 600}}}));
}

TEST_F(SelectionDragTest, MovingStopsAtTheScreenEdgesWithTheSizeKept) {
  selection = region({100, 100, 400, 300});
  selection.begin_drag(drag, bounds, 200, 200, 6);
  EXPECT_EQ(drag, (SelectionDrag{SelectionDrag::Move{{100, 100, 400, 300}, {200, 200}}}));
  selection.drag_to(drag, bounds, 150, 220);
  EXPECT_EQ(selection, region({50, 120, 350, 320}));
  selection.drag_to(drag, bounds, -500, -500);
  EXPECT_EQ(selection, region({0, 0, 300, 200}));
  selection.drag_to(drag, bounds, 5000, 5000);
  EXPECT_EQ(selection, region({1620, 880, 1920, 1080}));
  selection.finish_drag(drag, bounds, snap, hover);
  EXPECT_EQ(selection, region({1620, 880, 1920, 1080}));
}

TEST_F(SelectionDragTest, ResizingAcrossTheOppositeEdgeTurnsTheRegionOver) {
  selection = region({100, 100, 400, 300});
  selection.begin_drag(drag, bounds, 98, 200, 6);
  EXPECT_EQ(drag, (SelectionDrag{SelectionDrag::Resize{
                      {true, false, false, false}, {98, 200}, {100, 100, 400, 300}}}));
  selection.drag_to(drag, bounds, 298, 0);  // vertical movement does not touch a left edge
  EXPECT_EQ(selection, region({300, 100, 400, 300}));
  selection.drag_to(drag, bounds, 598, 200);
  EXPECT_EQ(selection, region({400, 100, 600, 300}));
  selection.drag_to(drag, bounds, 398, 200);  // left on right: empty, still valid
  EXPECT_TRUE(selection.valid);
  EXPECT_TRUE(selection.rect.is_empty());
  selection.drag_to(drag, bounds, 97, 200);  // and back again, one short of the press
  EXPECT_EQ(selection, region({99, 100, 400, 300}));
}

TEST_F(SelectionDragTest, ReleasingAnEmptyResizeRemovesTheRegion) {
  selection = region({100, 100, 400, 300});
  selection.begin_drag(drag, bounds, 402, 302, 6);
  selection.drag_to(drag, bounds, 102, 302);
  EXPECT_EQ(selection, region({100, 100, 100, 300}));
  selection.finish_drag(drag, bounds, snap, hover);
  EXPECT_FALSE(selection.valid);
  EXPECT_TRUE(drag.is_none());
}

TEST_F(SelectionDragTest, CornerResizeStopsAtTheBoundsAndTurnsOverBothWays) {
  selection = region({100, 100, 400, 300});
  selection.begin_drag(drag, bounds, 400, 300, 6);
  selection.drag_to(drag, bounds, 9000, 9000);
  EXPECT_EQ(selection, region({100, 100, 1920, 1080}));
  selection.drag_to(drag, bounds, -9000, -9000);
  EXPECT_EQ(selection, region({0, 0, 100, 100}));
  selection.drag_to(drag, bounds, 50, 401);
  EXPECT_EQ(selection, region({50, 100, 100, 401}));
  // Pressed a pixel off the corner, the edges follow the pointer's travel and stop short.
  selection = region({100, 100, 400, 300});
  selection.begin_drag(drag, bounds, 401, 301, 6);
  selection.drag_to(drag, bounds, 9000, 9000);
  EXPECT_EQ(selection, region({100, 100, 1919, 1079}));
}

TEST_F(SelectionDragTest, SelectClippedEndsTheDrag) {
  selection.begin_drag(drag, bounds, 10, 10, 6);
  selection.select_clipped(drag, bounds, {-100, 1000, 50, 1200});
  EXPECT_EQ(selection, region({0, 1000, 50, 1080}));
  EXPECT_TRUE(drag.is_none());
  selection.select_clipped(drag, bounds, {2000, 0, 2100, 100});
  EXPECT_FALSE(selection.valid);
}

TEST(ShiftInto, MovesTheLeastWithTheSizeKept) {
  const IntRect b{0, 0, 100, 50};
  struct Case {
    IntRect r, expected;
  };
  const Case cases[] = {
      {{10, 10, 20, 20}, {10, 10, 20, 20}},
      {{95, 45, 105, 55}, {90, 40, 100, 50}},
      {{-5, -7, 5, 3}, {0, 0, 10, 10}},
      {{-50, 10, 150, 20}, {0, 10, 200, 20}},  // wider than the bounds: left on left
      {{30, 40, 40, 140}, {30, 0, 40, 100}},   // taller: top on top
      {{50, -200, 250, 200}, {0, 0, 200, 400}},
      {{kMax - 10, 0, kMax, 10}, {90, 0, 100, 10}},
      {{kMin, 0, kMin + 10, 10}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shift_into(c.r, b), c.expected) << c.r.left << "," << c.r.top;
  }
  // Wider than the i32 range allows after the shift: saturated, not wrapped.
  EXPECT_EQ(shift_into({kMin, 0, kMax, 10}, {0, 0, 10, 10}), (IntRect{0, 0, kMax, 10}));
}

TEST(RectUnion, AnEmptyRectangleGivesTheOther) {
  const IntRect a{0, 0, 10, 10}, b{20, -5, 30, 5}, empty{5, 5, 5, 50};
  EXPECT_EQ(rect_union(a, b), (IntRect{0, -5, 30, 10}));
  EXPECT_EQ(rect_union(b, a), (IntRect{0, -5, 30, 10}));
  EXPECT_EQ(rect_union(empty, b), b);
  EXPECT_EQ(rect_union(a, empty), a);
  EXPECT_EQ(rect_union(empty, IntRect{9, 9, 1, 1}), (IntRect{9, 9, 1, 1}));  // both empty: b
}

TEST(SelectionTolerance, FollowsTheScaleOfTheMonitorUnderThePoint) {
  // Four monitors side by side at 96, 120, 144 and 192 dpi, with a gap below the first.
  const VirtualScreen desk{-1000, 0, 4000, 1200};
  const std::vector<Monitor> monitors{
      monitor_in_image({-1000, 0, 0, 800}, desk, 96),
      monitor_in_image({0, 0, 1000, 1200}, desk, 120),
      monitor_in_image({1000, 0, 2000, 1200}, desk, 144),
      monitor_in_image({2000, 0, 3000, 1200}, desk, 192),
  };
  struct Case {
    int32_t x, y, expected;
  };
  const Case cases[] = {{500, 100, 6},   {1500, 100, 8}, {2500, 100, 9},
                        {3500, 100, 12}, {500, 1000, 6},  // in the gap: the first monitor
                        {999, 799, 6},   {1000, 799, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(selection_tolerance(monitors, c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
}

TEST(SelectMonitor, TakesOnlyTheMonitorUnderThePoint) {
  const std::vector<Monitor> monitors{{0, 0, 1920, 1080, 1.0f}, {1920, 0, 4480, 1440, 1.5f}};
  const IntRect bounds{0, 0, 4480, 1440};
  Selection s;
  SelectionDrag drag{SelectionDrag::New{{3, 3}}};
  select_monitor(s, drag, bounds, monitors, 2000, 1300);
  EXPECT_EQ(s, region({1920, 0, 4480, 1440}));
  EXPECT_TRUE(drag.is_none());
  select_monitor(s, drag, bounds, monitors, 100, 1300);  // below the first: no monitor there
  EXPECT_EQ(s, region({0, 0, 1920, 1080}));
}

TEST(HoverWindow, FollowsThePointerUntilARegionExists) {
  const std::vector<IntRect> windows{{100, 100, 200, 200}, {0, 0, 1000, 1000}};
  std::optional<IntRect> hover;
  Selection none;
  EXPECT_TRUE(update_hover_window(none, windows, 150, 150, hover));
  EXPECT_EQ(hover, windows[0]);
  EXPECT_FALSE(update_hover_window(none, windows, 160, 160, hover));
  EXPECT_TRUE(update_hover_window(none, windows, 500, 500, hover));
  EXPECT_EQ(hover, windows[1]);
  EXPECT_TRUE(update_hover_window(none, windows, 1500, 500, hover));
  EXPECT_EQ(hover, std::nullopt);
  EXPECT_FALSE(update_hover_window(none, windows, 1600, 500, hover));
  hover = windows[0];
  EXPECT_TRUE(update_hover_window(region({0, 0, 10, 10}), windows, 150, 150, hover));
  EXPECT_EQ(hover, std::nullopt);
}

TEST(SelectionPressAndCursor, WhatAPressWouldDo) {
  const Selection s = region({100, 100, 200, 200});
  const SelectionHit corner = edges(true, true, false, false);
  struct Case {
    const char* name;
    Selection selection;
    SelectionHit hit;
    bool shapes;
    Tool tool;
    SelectionPress press;
    SelectionCursor cursor;
  };
  const Case cases[] = {
      {"no region",
       {},
       kOutside,
       false,
       Tool::None,
       SelectionPress::NewDrag,
       SelectionCursor::Cross},
      {"outside, no shapes", s, kOutside, false, Tool::Pencil, SelectionPress::NewDrag,
       SelectionCursor::Cross},
      {"outside an annotated region", s, kOutside, true, Tool::None, SelectionPress::Nothing,
       SelectionCursor::Arrow},
      {"inside, Text", s, kInside, false, Tool::Text, SelectionPress::TextBox,
       SelectionCursor::IBeam},
      {"inside, no tool", s, kInside, true, Tool::None, SelectionPress::Drag,
       SelectionCursor::SizeAll},
      {"inside, Arrow", s, kInside, false, Tool::Arrow, SelectionPress::Stroke,
       SelectionCursor::Cross},
      {"edge with a drawing tool", s, corner, true, Tool::Brush, SelectionPress::Drag,
       SelectionCursor::SizeNwse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selection_press(c.selection, c.hit, c.shapes, c.tool), c.press) << c.name;
    EXPECT_EQ(selection_cursor(c.hit, c.shapes, c.tool), c.cursor) << c.name;
  }
  struct EdgeCase {
    SelectionHit hit;
    SelectionCursor cursor;
  };
  const EdgeCase edge_cases[] = {
      {edges(false, false, true, true), SelectionCursor::SizeNwse},
      {edges(true, false, false, true), SelectionCursor::SizeNesw},
      {edges(false, true, true, false), SelectionCursor::SizeNesw},
      {edges(true, false, false, false), SelectionCursor::SizeWe},
      {edges(false, false, true, false), SelectionCursor::SizeWe},
      {edges(false, true, false, false), SelectionCursor::SizeNs},
      {edges(false, false, false, true), SelectionCursor::SizeNs},
  };
  for (const EdgeCase& c : edge_cases) {
    EXPECT_EQ(selection_cursor(c.hit, false, Tool::None), c.cursor);
  }
}

}  // namespace
}  // namespace tessivo

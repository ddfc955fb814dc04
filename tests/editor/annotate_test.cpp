// Drawing in the running editor through the fake host: strokes of every tool with Shift's
// squares and 45-degree lines, clicks that select, the Magic pencil, what a press grabs,
// shapes moved by their body and reshaped by their handles, deletion, undo and redo by key,
// the double click on a label and the pointer's shapes.
#include "editor/annotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing_scene.h"
#include "editor/chrome.h"
#include "editor/editor.h"
#include "fake_host.h"

namespace tessivo {
namespace {

using Kind = ShapeDrag::Kind;

constexpr IntRect kSelection = test::kDrawingSelection;
constexpr Rgba kRed = test::kDefaultRed;

Shape line(float x1, float y1, float x2, float y2, float width = 4) {
  return {Line{x1, y1, x2, y2}, kRed, width};
}

Shape label_at(int32_t x, int32_t y, uint32_t w = 20, uint32_t h = 12) {
  return {Text("hi", std::vector<uint8_t>(std::size_t(w) * h, 255), w, h, x, y, 20), kRed, 4};
}

class AnnotateTest : public ::testing::Test {
 protected:
  void SetUp() override { test::open_drawing_session(host, editor); }

  EditorSession& s() { return *editor.session; }
  const ShapeList& shapes() { return s().history.shapes; }
  void press(int32_t x, int32_t y) {
    host.cursor_screen = IntPoint{x, y};
    editor.mouse_down(x, y);
  }
  void move(int32_t x, int32_t y) {
    host.cursor_screen = IntPoint{x, y};
    editor.mouse_move(x, y);
  }
  void release() { editor.left_up(); }
  void drag(IntPoint from, std::vector<IntPoint> to) {
    press(from.x, from.y);
    for (const IntPoint p : to) move(p.x, p.y);
    release();
  }
  // Shapes put in place as if drawn, with their undo steps.
  void add(Shape shape) {
    s().history.snapshot();
    s().history.shapes.push_back(std::move(shape));
  }
  void ctrl_key(uint32_t key, bool shift = false) {
    host.keys = {kKeyControl};
    if (shift) host.keys.insert(kKeyShift);
    editor.key_down(key, false);
    host.keys.clear();
  }

  test::FakeHost host;
  Editor editor{host};
};

// --- Strokes -------------------------------------------------------------------------------

TEST_F(AnnotateTest, EachToolDrawsItsShapeFromThePressToTheRelease) {
  struct Case {
    Tool tool;
    IntPoint from;
    IntPoint to;
    Geometry geometry;
    uint8_t alpha;
    float width;
  };
  const Case cases[] = {
      {Tool::Line, {100, 100}, {200, 150}, Line{100.5f, 100.5f, 200.5f, 150.5f}, 255, 4},
      {Tool::Arrow, {100, 100}, {200, 150}, Arrow{100.5f, 100.5f, 200.5f, 150.5f}, 255, 4},
      {Tool::Rectangle, {200, 150}, {100, 100}, Rectangle{200.5f, 150.5f, 100.5f, 100.5f}, 255, 4},
      {Tool::FilledRectangle,
       {100, 100},
       {200, 150},
       FilledRectangle{100.5f, 100.5f, 200.5f, 150.5f},
       255,
       4},
      // The width is taken at the press's monitor; the Brush triples it at alpha 110.
      {Tool::Line, {400, 100}, {450, 100}, Line{400.5f, 100.5f, 450.5f, 100.5f}, 255, 6},
      {Tool::Brush, {100, 100}, {100, 100}, Freehand({{100.5f, 100.5f}}), 110, 12},
      // Beyond the selection the pointer is held at its edge, right and bottom included.
      {Tool::Line, {500, 200}, {690, 390}, Line{500.5f, 200.5f, 560, 300}, 255, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tool_name(c.tool)) + " from " + std::to_string(c.from.x));
    s().history = {};
    s().tool = c.tool;
    drag(c.from, {c.to});
    ASSERT_EQ(shapes().size(), 1u);
    EXPECT_EQ(shapes()[0].geometry, c.geometry);
    EXPECT_EQ(shapes()[0].colour, kRed.with_alpha(c.alpha));
    EXPECT_EQ(shapes()[0].width, c.width);
    EXPECT_EQ(s().selected_shape, 0u);
    EXPECT_EQ(s().history.undo_stack().size(), 1u);
    EXPECT_FALSE(s().stroke);
    EXPECT_FALSE(host.captured);
  }
}

TEST_F(AnnotateTest, AFreehandStrokeTakesPointsOnePixelApart) {
  s().tool = Tool::Pencil;
  press(100, 100);
  ASSERT_TRUE(s().stroke);
  EXPECT_TRUE(s().composite_dirty);
  EXPECT_TRUE(host.captured);
  move(100, 100);  // not yet 1 px away
  move(101, 100);
  move(101, 100);
  move(103, 102);
  release();
  ASSERT_EQ(shapes().size(), 1u);
  EXPECT_EQ(std::get<Freehand>(shapes()[0].geometry).points(),
            (std::vector<ShapePoint>{{100.5f, 100.5f}, {101.5f, 100.5f}, {103.5f, 102.5f}}));
}

TEST_F(AnnotateTest, ShiftSquaresRectanglesAndSnapsLinesTo45Degrees) {
  struct Case {
    Tool tool;
    IntPoint to;
    float x2, y2;
  };
  const float d = std::hypot(50.0f, 45.0f) / std::numbers::sqrt2_v<float>;
  const Case cases[] = {
      {Tool::Line, {150, 110}, 100.5f + std::hypot(50.0f, 10.0f), 100.5f},
      {Tool::Arrow, {150, 145}, 100.5f + d, 100.5f + d},
      {Tool::Line, {90, 160}, 100.5f, 100.5f + std::hypot(10.0f, 60.0f)},
      {Tool::Rectangle, {150, 120}, 150.5f, 150.5f},
      {Tool::FilledRectangle, {80, 130}, 70.5f, 130.5f},
  };
  host.keys = {kKeyShift};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tool_name(c.tool)) + " to " + std::to_string(c.to.x));
    s().history = {};
    s().tool = c.tool;
    drag({100, 100}, {c.to});
    ASSERT_EQ(shapes().size(), 1u);
    const Handles h = shapes()[0].handles();
    EXPECT_EQ(h[0], (ShapePoint{100.5f, 100.5f}));
    const ShapePoint end = shapes()[0].handles()[h.size() == 2 ? 1 : 2];
    EXPECT_NEAR(end.x, c.x2, 1e-3);
    EXPECT_NEAR(end.y, c.y2, 1e-3);
  }
}

TEST_F(AnnotateTest, ShortLinesAndThinRectanglesAreClicksThatSelect) {
  add(line(60, 60, 300, 60));
  add(line(60, 62, 300, 62));  // on top of the first
  struct Case {
    Tool tool;
    IntPoint from;
    IntPoint to;
    std::optional<uint64_t> selected;
  };
  const Case cases[] = {
      {Tool::Line, {150, 61}, {151, 61}, 1},                // 1 px: the topmost shape there
      {Tool::Arrow, {150, 200}, {150, 201}, std::nullopt},  // over nothing: none
      {Tool::Rectangle, {150, 61}, {250, 62}, 1},           // 1 px tall
      {Tool::FilledRectangle, {150, 100}, {151, 200}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tool_name(c.tool)));
    s().tool = c.tool;
    s().selected_shape = 0;
    drag(c.from, {c.to});
    EXPECT_EQ(shapes().size(), 2u);
    EXPECT_EQ(s().history.undo_stack().size(), 2u);
    EXPECT_EQ(s().selected_shape, c.selected);
  }
  // A freehand click always leaves a dot.
  s().tool = Tool::Pencil;
  drag({150, 200}, {});
  ASSERT_EQ(shapes().size(), 3u);
  EXPECT_EQ(std::get<Freehand>(shapes()[2].geometry).points().size(), 1u);
}

std::vector<IntPoint> zig_zag_circle(IntPoint c, double r) {
  std::vector<IntPoint> points;
  // Once round and a little past the start, the radius wobbling by 3 px.
  for (int i = 0; i <= 70; ++i) {
    const double a = 2 * std::numbers::pi * i / 64;
    const double wobble = r + (i % 2 == 0 ? 3 : -3);
    points.push_back({int32_t(std::lround(c.x + wobble * std::cos(a))),
                      int32_t(std::lround(c.y + wobble * std::sin(a)))});
  }
  return points;
}

TEST_F(AnnotateTest, TheMagicPencilTurnsAClosedStrokeIntoAnEllipseUnlessShiftIsDown) {
  const auto points = zig_zag_circle({150, 150}, 60);
  s().tool = Tool::MagicPencil;
  host.invalidated.clear();
  drag(points.front(), std::vector<IntPoint>(points.begin() + 1, points.end()));
  ASSERT_EQ(shapes().size(), 1u);
  const auto* e = std::get_if<Ellipse>(&shapes()[0].geometry);
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->cx, 150.5, 2);
  EXPECT_NEAR(e->cy, 150.5, 2);
  EXPECT_NEAR(e->a, 60, 3);
  EXPECT_NEAR(e->b, 60, 3);
  EXPECT_EQ(shapes()[0].colour, kRed);
  EXPECT_EQ(s().selected_shape, 0u);
  EXPECT_EQ(s().history.undo_stack().size(), 1u);

  // Shift at the release keeps the stroke as drawn; the Pencil never asks.
  for (const bool shift : {true, false}) {
    s().history = {};
    s().tool = shift ? Tool::MagicPencil : Tool::Pencil;
    press(points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i) move(points[i].x, points[i].y);
    if (shift) host.keys = {kKeyShift};
    release();
    host.keys.clear();
    ASSERT_EQ(shapes().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Freehand>(shapes()[0].geometry)) << shift;
  }
}

TEST_F(AnnotateTest, LossOfCaptureCommitsTheStroke) {
  s().tool = Tool::Rectangle;
  press(100, 100);
  move(150, 150);
  editor.capture_changed();
  ASSERT_EQ(shapes().size(), 1u);
  EXPECT_FALSE(s().stroke);
}

// --- What a press grabs --------------------------------------------------------------------

TEST_F(AnnotateTest, HitShapeOrder) {
  add(line(100, 100, 200, 100));                 // 0
  add(line(100, 104, 200, 104));                 // 1, on top of 0 near y 102
  add(label_at(250, 100));                       // 2, (250, 100)-(270, 112)
  add({Rectangle{41, 120, 200, 200}, kRed, 4});  // 3, its left edge on the selection's
  struct Case {
    const char* name;
    Tool tool;
    std::optional<uint64_t> selected;
    IntPoint at;
    std::optional<ShapeHit> hit;
  };
  const Case cases[] = {
      {"no tool: the topmost body",
       Tool::None,
       std::nullopt,
       {150, 102},
       ShapeHit{1, Kind::Body, 0}},
      {"no tool: a label", Tool::None, std::nullopt, {255, 105}, ShapeHit{2, Kind::Body, 0}},
      {"a drawing tool grabs no body", Tool::Line, std::nullopt, {150, 102}, std::nullopt},
      {"the Text tool only labels", Tool::Text, std::nullopt, {150, 102}, std::nullopt},
      {"the Text tool: a label", Tool::Text, std::nullopt, {255, 105}, ShapeHit{2, Kind::Body, 0}},
      {"a handle within 8 px", Tool::Line, 0, {106, 99}, ShapeHit{0, Kind::Handle, 0}},
      {"beyond 8 px no handle", Tool::Line, 0, {108, 106}, std::nullopt},
      {"the handle before a body", Tool::None, 0, {106, 103}, ShapeHit{0, Kind::Handle, 0}},
      {"a handle on the selection's edge", Tool::None, 3, {42, 198}, ShapeHit{3, Kind::Handle, 3}},
      {"edges before bodies", Tool::None, std::nullopt, {41, 150}, std::nullopt},
      {"but not before handles", Tool::None, 3, {41, 121}, ShapeHit{3, Kind::Handle, 0}},
      {"outside the selection", Tool::None, std::nullopt, {20, 150}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s().tool = c.tool;
    s().selected_shape = c.selected;
    EXPECT_EQ(editor.hit_shape(c.at.x, c.at.y), c.hit);
  }
  // Two handles within reach: a later one replaces the first only when strictly nearer.
  s().history = {};
  add(line(100, 100, 105, 100));
  s().selected_shape = 0;
  EXPECT_EQ(editor.hit_shape(101, 100), (ShapeHit{0, Kind::Handle, 0}));
  EXPECT_EQ(editor.hit_shape(102, 100), (ShapeHit{0, Kind::Handle, 0}));  // a tie keeps 0
  EXPECT_EQ(editor.hit_shape(103, 100), (ShapeHit{0, Kind::Handle, 1}));
}

// --- Dragging committed shapes ------------------------------------------------------------

TEST_F(AnnotateTest, EveryShapeMovesByItsBody) {
  struct Case {
    const char* name;
    Shape shape;
    IntPoint grab;
    Geometry moved;  // by (+30, +20)
  };
  const Case cases[] = {
      {"freehand",
       {Freehand({{100, 100}, {120, 110}}), kRed, 4},
       {110, 105},
       Freehand({{130, 120}, {150, 130}})},
      {"line", line(100, 100, 200, 100), {150, 100}, Line{130, 120, 230, 120}},
      {"arrow", {Arrow{100, 100, 200, 100}, kRed, 4}, {150, 100}, Arrow{130, 120, 230, 120}},
      {"rectangle",
       {Rectangle{100, 100, 200, 150}, kRed, 4},
       {100, 120},
       Rectangle{130, 120, 230, 170}},
      {"filled rectangle",
       {FilledRectangle{100, 100, 200, 150}, kRed, 4},
       {150, 120},
       FilledRectangle{130, 120, 230, 170}},
      {"ellipse",
       {Ellipse{150, 150, 40, 20, 0}, kRed, 4},
       {190, 150},
       Ellipse{180, 170, 40, 20, 0}},
      {"label", label_at(100, 100), {105, 105}, label_at(130, 120).geometry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s().history = {};
    add(c.shape);
    drag(c.grab, {{c.grab.x + 10, c.grab.y + 5}, {c.grab.x + 30, c.grab.y + 20}});
    ASSERT_EQ(shapes().size(), 1u);
    EXPECT_EQ(shapes()[0].geometry, c.moved);
    EXPECT_EQ(s().selected_shape, 0u);
    EXPECT_EQ(s().history.undo_stack().size(), 2u);  // its drawing and the move
    EXPECT_FALSE(s().shape_drag);
    EXPECT_FALSE(s().shape_layer);
  }
}

TEST_F(AnnotateTest, NothingMovesBeforeThreePixelsTimesTheScale) {
  // On the 150 % monitor the threshold is 4.5 px.
  add(line(400, 100, 500, 100));
  press(450, 100);
  EXPECT_EQ(s().selected_shape, 0u);
  ASSERT_TRUE(s().shape_drag);
  EXPECT_FALSE(s().shape_layer);
  EXPECT_TRUE(host.captured);
  move(454, 100);
  EXPECT_FALSE(s().shape_drag->moved);
  EXPECT_EQ(shapes()[0], line(400, 100, 500, 100));
  release();
  // Only selected: no undo step beyond the drawing.
  EXPECT_EQ(s().selected_shape, 0u);
  EXPECT_EQ(s().history.undo_stack().size(), 1u);

  press(450, 100);
  move(455, 100);  // 5 px: moves, and stays moving when the pointer comes back
  move(451, 100);
  release();
  EXPECT_EQ(shapes()[0], line(401, 100, 501, 100));
  EXPECT_EQ(s().history.undo_stack().size(), 2u);
  // A drag that ends where it began leaves no step.
  press(450, 100);
  move(460, 100);
  move(450, 100);
  release();
  EXPECT_EQ(s().history.undo_stack().size(), 2u);
}

TEST_F(AnnotateTest, ALabelMovesByTheRoundedDistanceAtTheSelectionsEdge) {
  add(label_at(500, 100));
  // The pointer stops at the right edge (560): 560 - 510.5 = 49.5, rounded away from zero.
  drag({510, 105}, {{600, 105}});
  const auto& t = std::get<Text>(shapes()[0].geometry);
  EXPECT_EQ(t.x, 550);
  EXPECT_EQ(t.y, 100);
}

TEST_F(AnnotateTest, HandlesKeepTheirOffsetAndTheOppositeEndStays) {
  struct Case {
    const char* name;
    Shape shape;
    IntPoint grab;  // near handle `handle`
    IntPoint to;
    bool shift;
    Geometry reshaped;
  };
  const float d45 = std::hypot(40.0f, 38.0f) / std::numbers::sqrt2_v<float>;
  const Case cases[] = {
      // Grabbed 2 px right of its start, the start follows the pointer 2 px to its left.
      {"line start",
       line(100.5f, 100.5f, 200.5f, 100.5f),
       {102, 100},
       {122, 130},
       false,
       Line{120.5f, 130.5f, 200.5f, 100.5f}},
      {"arrow tip",
       {Arrow{100.5f, 100.5f, 200.5f, 100.5f}, kRed, 4},
       {200, 100},
       {230, 150},
       false,
       Arrow{100.5f, 100.5f, 230.5f, 150.5f}},
      {"arrow tip, 45 degrees",
       {Arrow{100.5f, 100.5f, 200.5f, 100.5f}, kRed, 4},
       {200, 100},
       {140, 138},
       true,
       Arrow{100.5f, 100.5f, 100.5f + d45, 100.5f + d45}},
      // Corner 2 (x2, y2) dragged: corner 0 stays and becomes the first point.
      {"rectangle corner 2",
       {Rectangle{100.5f, 100.5f, 200.5f, 150.5f}, kRed, 4},
       {200, 150},
       {250, 170},
       false,
       Rectangle{100.5f, 100.5f, 250.5f, 170.5f}},
      // Corner 1 (x2, y1) dragged: corner 3 (x1, y2) stays.
      {"rectangle corner 1",
       {Rectangle{100.5f, 100.5f, 200.5f, 150.5f}, kRed, 4},
       {200, 100},
       {230, 60},
       false,
       Rectangle{100.5f, 150.5f, 230.5f, 60.5f}},
      {"square from corner 3",
       {FilledRectangle{100.5f, 100.5f, 200.5f, 150.5f}, kRed, 4},
       {100, 150},
       {140, 250},
       true,
       FilledRectangle{200.5f, 100.5f, 50.5f, 250.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s().history = {};
    add(c.shape);
    s().selected_shape = 0;
    press(c.grab.x, c.grab.y);
    ASSERT_TRUE(s().shape_drag);
    EXPECT_EQ(s().shape_drag->kind, Kind::Handle);
    if (c.shift) host.keys = {kKeyShift};
    move(c.to.x, c.to.y);
    host.keys.clear();
    release();
    const Handles got = shapes()[0].handles();
    const Handles want = Shape{c.reshaped, kRed, 4}.handles();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << i;
    }
    EXPECT_EQ(shapes()[0].geometry.index(), c.reshaped.index());
  }
}

TEST_F(AnnotateTest, AMoveRepaintsTheBoundsInTheSelectionAndBothMarkerFrames) {
  // A thin line reaching the selection's top: its handle rings reach past both.
  add(line(100.5f, 40.5f, 200.5f, 80.5f, 1));
  s().selected_shape = 0;
  const IntRect before = shapes()[0].bounds();
  press(150, 60);
  host.invalidated.clear();
  move(160, 70);
  const IntRect after = shapes()[0].bounds();
  // The frames are the bounds grown by ceil(6 x 1) + 1, cut to the image, not the selection.
  EXPECT_EQ(host.invalidated,
            (std::vector<IntRect>{rect_union(before, after).intersection(kSelection),
                                  grown(before, 7), grown(after, 7)}));
  EXPECT_LT(grown(before, 7).top, kSelection.top);
  EXPECT_TRUE(s().composite_dirty);
  release();
}

// --- Deleting, undo and redo -----------------------------------------------------------------

TEST_F(AnnotateTest, BackspaceAndDeleteRemoveTheSelectedShape) {
  for (const uint32_t key : {kKeyBack, kKeyDelete}) {
    SCOPED_TRACE(key);
    s().history = {};
    add(line(100, 100, 200, 100));
    add(line(100, 150, 200, 150));
    s().selected_shape = 0;
    host.invalidated.clear();
    editor.key_down(key, false);
    ASSERT_EQ(shapes().size(), 1u);
    EXPECT_EQ(shapes()[0], line(100, 150, 200, 150));
    EXPECT_FALSE(s().selected_shape);
    EXPECT_EQ(host.invalidated.front(), line(100, 100, 200, 100).bounds());
    EXPECT_EQ(s().history.undo_stack().size(), 3u);
    // Nothing selected: the key is no tool's and does nothing.
    editor.key_down(key, false);
    EXPECT_EQ(shapes().size(), 1u);
    EXPECT_EQ(s().tool, Tool::None);
  }
  // Not while the shape is dragged: its index would land on another shape.
  s().history = {};
  add(line(100, 100, 200, 100));
  add(line(100, 150, 200, 150));
  press(150, 100);
  move(150, 120);
  editor.key_down(kKeyDelete, false);
  move(150, 125);
  release();
  ASSERT_EQ(shapes().size(), 2u);
  EXPECT_EQ(shapes()[0], line(100, 125, 200, 125));
  EXPECT_EQ(shapes()[1], line(100, 150, 200, 150));
}

TEST_F(AnnotateTest, UndoAndRedoThroughTheirKeys) {
  s().tool = Tool::Rectangle;
  for (int i = 0; i < 3; ++i) drag({100 + 20 * i, 100}, {{110 + 20 * i, 120}});
  ASSERT_EQ(shapes().size(), 3u);
  const auto redo_keys = [&](int i) {
    if (i % 2 == 0) {
      ctrl_key('Y');
    } else {
      ctrl_key('Z', true);
    }
  };
  for (const std::size_t left : {2u, 1u, 0u}) {
    host.invalidated.clear();
    ctrl_key('Z');
    EXPECT_EQ(shapes().size(), left);
    EXPECT_FALSE(s().selected_shape);
    EXPECT_EQ(host.invalidated.front(), kSelection);
  }
  ctrl_key('Z');  // nothing left: nothing happens
  EXPECT_TRUE(shapes().empty());
  for (int i = 0; i < 3; ++i) {
    redo_keys(i);
    EXPECT_EQ(shapes().size(), std::size_t(i + 1));
  }
  redo_keys(3);
  EXPECT_EQ(shapes().size(), 3u);
  // A new shape after an undo forgets the redo.
  ctrl_key('Z');
  drag({300, 100}, {{340, 140}});
  ctrl_key('Y');
  EXPECT_EQ(shapes().size(), 3u);
  EXPECT_TRUE(s().history.redo_stack().empty());
}

// --- The double click -----------------------------------------------------------------------

TEST_F(AnnotateTest, ADoubleClickOnALabelTakesBackTheFirstClicksDotAndEditsIt) {
  add(label_at(100, 100, 40, 20));
  s().tool = Tool::Pencil;
  // The first click of the pair leaves a dot on the label.
  drag({110, 110}, {});
  ASSERT_EQ(shapes().size(), 2u);
  const IntRect dot = shapes()[1].bounds();
  host.invalidated.clear();
  editor.double_click(110, 110);
  EXPECT_EQ(host.invalidated.front(), dot);
  ASSERT_TRUE(s().text_box);
  EXPECT_EQ(s().text_box->text, "hi");
  EXPECT_TRUE(shapes().empty());  // the dot undone, the label taken out for editing
  editor.key_down(kKeyEscape, false);
  ASSERT_EQ(shapes().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Text>(shapes()[0].geometry));

  // Beside any label it is a press: with the Pencil, another dot.
  editor.double_click(300, 200);
  release();
  EXPECT_EQ(shapes().size(), 2u);
}

// --- The pointer ------------------------------------------------------------------------------

TEST_F(AnnotateTest, CursorOverShapes) {
  add(line(100, 100, 200, 100));
  add(label_at(250, 100));
  struct Case {
    Tool tool;
    std::optional<uint64_t> selected;
    IntPoint at;
    EditorCursor cursor;
  };
  const Case cases[] = {
      {Tool::None, 0, {101, 100}, EditorCursor::Hand},
      {Tool::Line, 0, {200, 101}, EditorCursor::Hand},
      {Tool::None, std::nullopt, {150, 100}, EditorCursor::SizeAll},
      {Tool::Text, std::nullopt, {255, 105}, EditorCursor::IBeam},
      {Tool::Text, std::nullopt, {150, 100}, EditorCursor::IBeam},  // inside: a new text
      {Tool::Line, std::nullopt, {150, 100}, EditorCursor::Cross},
      {Tool::None, std::nullopt, {150, 200}, EditorCursor::SizeAll},  // inside: a Move
      {Tool::None, std::nullopt, {20, 200}, EditorCursor::Arrow},     // outside, annotated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    s().tool = c.tool;
    s().selected_shape = c.selected;
    host.cursor_screen = c.at;
    editor.update_cursor();
    EXPECT_EQ(host.cursor, c.cursor);
  }
}

// --- The selection under the shapes -----------------------------------------------------------

TEST_F(AnnotateTest, MovingTheSelectionKeepsTheShapesWhereTheyAre) {
  add(line(100, 100, 200, 100));
  editor.paint(s().bounds);
  ASSERT_TRUE(s().shape_layer);
  EXPECT_EQ(s().shape_layer->origin_x(), kSelection.left);
  drag({300, 200}, {{310, 205}});
  EXPECT_EQ(s().selection.rect, (IntRect{50, 45, 570, 305}));
  EXPECT_EQ(shapes()[0], line(100, 100, 200, 100));
  editor.paint(s().bounds);
  EXPECT_EQ(s().shape_layer->origin_x(), 50);
  EXPECT_EQ(s().shape_layer->origin_y(), 45);
  // A press outside the annotated selection does nothing.
  press(20, 350);
  release();
  EXPECT_EQ(s().selection.rect, (IntRect{50, 45, 570, 305}));
  EXPECT_EQ(shapes().size(), 1u);
}

}  // namespace
}  // namespace tessivo

// The painted panels: which buttons look enabled, active or hovered, the Palette button's dot,
// the level bars and the palette; and panels.png in the test output, for a person to look at.
#include "draw/panel_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "draw/marks.h"
#include "draw_test_util.h"
#include "editor/panels.h"
#include "test_png.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;
using test::make_pixmap;

struct Bgra {
  uint8_t b, g, r, a;
  friend bool operator==(const Bgra&, const Bgra&) = default;
};

Bgra at(const Pixmap& p, int x, int y) {
  const uint8_t* q = p.pixel(x, y);
  return {q[0], q[1], q[2], q[3]};
}

// The editor's two panels as they stand for the selection (600, 300)-(1000, 600) with the
// default buttons, moved by (dx, dy).
std::vector<std::vector<PanelItem>> tools_groups() {
  std::vector<std::vector<PanelItem>> groups(3);
  for (size_t t = 0; t < kToolCount; ++t) groups[0].push_back(PanelItem::of_tool(Tool(t)));
  groups[1] = {PanelItem::of(Kind::Palette), PanelItem::of(Kind::Undo)};
  groups[2] = {PanelItem::of(Kind::Close)};
  return groups;
}

std::vector<std::vector<PanelItem>> queries_groups() {
  return {{PanelItem::of_query(0), PanelItem::of_query(1)},
          {PanelItem::of_query(2)},
          {PanelItem::of(Kind::Record)},
          {PanelItem::of(Kind::Mask)},
          {PanelItem::of(Kind::Copy), PanelItem::of(Kind::CopyText), PanelItem::of(Kind::Save)}};
}

// A panel of these groups with its top-left corner at (x, y), its buttons placed as the editor
// places them.
PanelLayout row(const std::vector<std::vector<PanelItem>>& groups, int32_t x, int32_t y,
                bool vertical, float s = 1.0f) {
  size_t items = 0;
  for (const auto& g : groups) items += g.size();
  const int32_t length = int32_t(std::lround(4 * s) * 2 + std::lround(32 * s) * int64_t(items) +
                                 std::lround(9 * s) * int64_t(groups.size() - 1));
  const int32_t thickness = int32_t(std::lround(40 * s));
  const IntRect panel = vertical ? IntRect{x, y, x + thickness, y + length}
                                 : IntRect{x, y, x + length, y + thickness};
  return layout_button_row(groups, panel, vertical, s, vertical ? Side::right : Side::bottom,
                           {0, 0, 4000, 4000});
}

EditorPanelView idle_view() {
  EditorPanelView v;
  v.icons = {Icon::google, Icon::translate, Icon::images};
  v.colour = 0xFF3539E5u;  // #E53935
  v.width = 4;
  return v;
}

const IntRect& square_of(const PanelLayout& layout, PanelItem item) {
  for (const PanelButton& b : layout.items) {
    if (b.item == item) return b.rect;
  }
  ADD_FAILURE() << "no such button";
  return layout.panel;
}

// The brightest red byte of the icon's 20 x 20 box in the middle of the square.
int brightest(const Pixmap& p, const IntRect& sq) {
  int most = 0;
  for (int y = sq.top + 6; y < sq.bottom - 6; ++y) {
    for (int x = sq.left + 6; x < sq.right - 6; ++x) most = std::max<int>(most, at(p, x, y).r);
  }
  return most;
}

// The button's background, near its top-left corner, clear of the icon.
Bgra background(const Pixmap& p, const IntRect& sq) { return at(p, sq.left + 5, sq.top + 5); }

constexpr Bgra kAccentPixel{235, 111, 47, 255};
constexpr Bgra kRedPixel{0x35, 0x39, 0xE5, 255};

TEST(DrawPanelTest, DuringAQueryOnlyItsButtonIsActive) {
  const PanelLayout tools = row(tools_groups(), 10, 10, false);
  const PanelLayout queries = row(queries_groups(), 10, 60, false);
  for (const bool listening : {false, true}) {
    SCOPED_TRACE(listening ? "listening" : "sending");
    Pixmap p = make_pixmap(420, 110);
    EditorPanelView v = idle_view();
    v.active = 1;
    v.active_button = 1;
    v.listening = listening;
    v.has_shapes = true;
    v.hover = PanelItem::of(Kind::Copy);
    draw_panel(p.view(), tools, v);
    const std::vector<ChromeText> texts = draw_panel(p.view(), queries, v);

    EXPECT_EQ(background(p, square_of(queries, PanelItem::of_query(1))),
              listening ? kRedPixel : kAccentPixel);
    const Bgra body = background(p, square_of(queries, PanelItem::of(Kind::Record)));
    for (const PanelLayout* panel : {&tools, &queries}) {
      for (const PanelButton& b : panel->items) {
        if (b.item == PanelItem::of_query(1)) continue;
        SCOPED_TRACE(int(b.item.kind));
        EXPECT_EQ(background(p, b.rect), body);  // no hover, no active tool
        if (b.item.kind != Kind::Palette && b.item.kind != Kind::Query) {
          EXPECT_LT(brightest(p, b.rect), 120);  // grey at alpha 80
        }
      }
    }
    // The Google letters come back: white on the active button, grey on the other.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "G");
    EXPECT_EQ(texts[0].colour, (Rgba{236, 236, 236, 80}.word()));
    EXPECT_EQ(texts[1].text, "A\xD0\xAF");
    EXPECT_EQ(texts[1].colour, 0xFFFFFFFFu);
  }
}

TEST(DrawPanelTest, UndoNeedsShapesAndHoverNeedsAnEnabledButton) {
  const PanelLayout tools = row(tools_groups(), 10, 10, false);
  const IntRect& undo = square_of(tools, PanelItem::of(Kind::Undo));
  const IntRect& close = square_of(tools, PanelItem::of(Kind::Close));
  const IntRect& line = square_of(tools, PanelItem::of_tool(Tool::Line));
  struct Case {
    bool has_shapes;
    PanelItem hover;
    bool undo_bright;
    bool undo_hovered;
    bool close_hovered;
  };
  const Case cases[] = {
      {false, PanelItem::none(), false, false, false},
      {true, PanelItem::none(), true, false, false},
      {false, PanelItem::of(Kind::Undo), false, false, false},  // disabled: no hover
      {true, PanelItem::of(Kind::Undo), true, true, false},
      {false, PanelItem::of(Kind::Close), false, false, true},
  };
  for (const Case& c : cases) {
    Pixmap p = make_pixmap(420, 60);
    EditorPanelView v = idle_view();
    v.has_shapes = c.has_shapes;
    v.hover = c.hover;
    draw_panel(p.view(), tools, v);
    const Bgra body = background(p, line);
    EXPECT_EQ(brightest(p, undo) > 200, c.undo_bright);
    EXPECT_EQ(background(p, undo) != body, c.undo_hovered);
    EXPECT_EQ(background(p, close) != body, c.close_hovered);
    EXPECT_GT(brightest(p, close), 200);
    if (c.close_hovered) {
      EXPECT_GT(background(p, close).r, body.r + 15);
    }
  }
  // The active tool: white on the accent.
  Pixmap p = make_pixmap(420, 60);
  EditorPanelView v = idle_view();
  v.tool = Tool::Line;
  draw_panel(p.view(), tools, v);
  EXPECT_EQ(background(p, line), kAccentPixel);
  EXPECT_EQ(brightest(p, line), 255);
}

TEST(DrawPanelTest, ThePaletteButtonsDotGrowsWithTheWidth) {
  struct Case {
    float width;
    float scale;
    int touched;  // pixels of the middle row the dot and its ring reach: 2 (r + 0.75 s)
  };
  const Case cases[] = {
      {1, 1, 10}, {2, 1, 10}, {4, 1, 12}, {12, 1, 20}, {50, 1, 20}, {4, 2, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const PanelLayout tools = row(tools_groups(), 10, 10, false, c.scale);
    const IntRect& sq = square_of(tools, PanelItem::of(Kind::Palette));
    Pixmap p = make_pixmap(int(460 * c.scale), int(60 * c.scale));
    EditorPanelView v = idle_view();
    v.width = c.width;
    v.active = 1;  // disabled, and the dot still the same
    draw_panel(p.view(), tools, v);
    const int y = (sq.top + sq.bottom) / 2;
    const Bgra body = at(p, sq.left + 1, y);
    int touched = 0;
    for (int x = sq.left; x < sq.right; ++x) touched += at(p, x, y) != body;
    EXPECT_EQ(touched, c.touched);
    const Bgra middle = at(p, (sq.left + sq.right) / 2, y);
    EXPECT_EQ(middle, (Bgra{0x35, 0x39, 0xE5, 255}));  // the colour made opaque
  }
}

TEST(DrawPanelTest, LevelBars) {
  struct Case {
    float value;
    bool filled_far;  // the accent reaches the track's far end
  };
  const IntRect sq{0, 0, 32, 32};
  for (const Case c : {Case{0, false}, Case{std::nanf(""), false}, Case{1.5f, true}}) {
    SCOPED_TRACE(c.value);
    Pixmap p = make_pixmap(32, 32);
    draw_level_bar(p.view(), sq, c.value, 1.0f);
    // The track runs from x 8 to 24 at y 26 to 28; a value of 0 still leaves a round stub.
    const Bgra stub = at(p, 9, 27);
    EXPECT_GT(stub.b, 150);
    EXPECT_LT(stub.r, 80);
    const Bgra far = at(p, 22, 27);
    EXPECT_EQ(far.b > 150 && far.r < 80, c.filled_far);
    if (!c.filled_far) {
      EXPECT_EQ(far.a, 46);  // the track: (236, 236, 236) at alpha 46
    }
    EXPECT_EQ(at(p, 16, 24), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(at(p, 25, 27), (Bgra{0, 0, 0, 0}));
  }
  // At 1.5 the bar is 3 px high.
  Pixmap p = make_pixmap(48, 48);
  draw_level_bar(p.view(), {0, 0, 48, 48}, 1, 1.5f);
  EXPECT_EQ(at(p, 24, 39).a, 255);
  EXPECT_EQ(at(p, 24, 41).a, 255);
  EXPECT_EQ(at(p, 24, 42).a, 0);
}

TEST(DrawPanelTest, TheMaskButtonShowsTheDownloadAndTheMicrophoneItsLevel) {
  const PanelLayout queries = row(queries_groups(), 10, 10, false);
  const IntRect& mask = square_of(queries, PanelItem::of(Kind::Mask));
  const auto bar_pixel = [&](const Pixmap& p) { return at(p, mask.left + 9, mask.bottom - 5); };
  Pixmap without = make_pixmap(340, 60);
  draw_panel(without.view(), queries, idle_view());
  Pixmap with = make_pixmap(340, 60);
  EditorPanelView v = idle_view();
  v.download_fraction = 0.5f;
  draw_panel(with.view(), queries, v);
  EXPECT_NE(bar_pixel(with), bar_pixel(without));
  EXPECT_GT(bar_pixel(with).b, 150);

  const PanelLayout recorder = row(
      {{PanelItem::of(Kind::Microphone), PanelItem::of(Kind::Pause), PanelItem::of(Kind::Stop)}},
      10, 10, false);
  const IntRect& mic = recorder.items[0].rect;
  for (const bool on : {false, true}) {
    Pixmap p = make_pixmap(130, 60);
    EditorPanelView r;
    r.microphone_on = on;
    r.microphone_level = 1;
    draw_panel(p.view(), recorder, r);
    EXPECT_EQ(at(p, mic.left + 20, mic.bottom - 5).b > 150, on);
    // Pause is disabled unless enabled; Stop is always enabled.
    EXPECT_LT(brightest(p, recorder.items[1].rect), 120);
    EXPECT_GT(brightest(p, recorder.items[2].rect), 200);
  }
}

TEST(DrawPaletteTest, DotsAndTheRingOfTheCurrentColour) {
  PaletteLayout palette;
  palette.palette = {10, 10, 10 + 3 * 26 + 12, 10 + 38};
  for (int i = 0; i < 3; ++i) palette.swatches.push_back({16 + 26 * i, 16, 42 + 26 * i, 42});
  const std::vector<uint32_t> colours{0xFF0000FFu, 0x8000FF00u};  // fewer colours than swatches
  Pixmap p = make_pixmap(110, 60);
  draw_palette(p.view(), palette, colours, 1, 1.0f);
  EXPECT_EQ(at(p, 29, 29), (Bgra{0, 0, 255, 255}));  // red
  EXPECT_EQ(at(p, 55, 29), (Bgra{0, 255, 0, 255}));  // green, made opaque
  // The ring of radius 11 around the current one only.
  EXPECT_TRUE(at(p, 55, 29 - 11).r > 200 && at(p, 55, 29 - 11).b > 200);
  EXPECT_LT(at(p, 29, 29 - 11).r, 100);
  // No colour for the third swatch: only the background there.
  EXPECT_LT(at(p, 81, 29).r, 40);
}

TEST(DrawPanelTest, FillCircleKeepsTheColoursAlpha) {
  Pixmap p = make_pixmap(20, 20);
  fill_circle(p.view(), 10, 10, 5, 0x800000FFu);
  EXPECT_EQ(at(p, 10, 10), (Bgra{0, 0, 0x80, 0x80}));
  EXPECT_EQ(at(p, 10, 16), (Bgra{0, 0, 0, 0}));
}

// Both panels in a few states over a dimmed picture, with the palette open: panels.png.
TEST(DrawPanelTest, PanelsPictureForAPerson) {
  Pixmap p = make_pixmap(760, 420);
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      uint8_t* q = p.view().pixel(x, y);
      q[0] = uint8_t(60 + x / 8);
      q[1] = uint8_t(50 + y / 6);
      q[2] = 70;
      q[3] = 255;
    }
  }
  EditorPanelView normal = idle_view();
  normal.tool = Tool::Rectangle;
  normal.hover = PanelItem::of_tool(Tool::Line);
  normal.download_fraction = 0.4f;
  draw_panel(p.view(), row(tools_groups(), 20, 20, false), normal);
  draw_panel(p.view(), row(queries_groups(), 700, 20, true), normal);
  PaletteLayout palette;
  palette.palette = {200, 66, 200 + 8 * 26 + 12, 66 + 38};
  for (int i = 0; i < 8; ++i) palette.swatches.push_back({206 + 26 * i, 72, 232 + 26 * i, 98});
  const std::vector<uint32_t> colours{0xFF3539E5u, 0xFF008CFBu, 0xFF35D8FDu, 0xFF47A043u,
                                      0xFFE5881Eu, 0xFFAA248Eu, 0xFF212121u, 0xFFFFFFFFu};
  draw_palette(p.view(), palette, colours, 3, 1.0f);

  EditorPanelView querying = idle_view();
  querying.active = 1;
  querying.active_button = 0;
  querying.listening = true;
  querying.has_shapes = true;
  draw_panel(p.view(), row(tools_groups(), 20, 140, false), querying);
  draw_panel(p.view(), row(queries_groups(), 20, 200, false), querying);

  EditorPanelView shapes = idle_view();
  shapes.has_shapes = true;
  shapes.width = 14;
  shapes.colour = 0xFF47A043u;
  shapes.hover = PanelItem::of(Kind::Copy);
  draw_panel(p.view(), row(tools_groups(), 20, 270, false, 1.5f), shapes);
  draw_panel(p.view(), row(queries_groups(), 20, 350, false), shapes);
  fill_pill(p.view(), {420, 60, 560, 80});
  fill_circle(p.view(), 433, 70, 5, 0xFF3539E5u);
  test::write_png("panels.png", p.view());
}

}  // namespace
}  // namespace tessivo

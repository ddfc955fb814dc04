// The panels kept between paints look as drawn afresh, move with the painted area and follow a
// change of state.
#include "editor/panel_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/panel_paint.h"
#include "editor/panels.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

Pixmap background(int width, int height) {
  Pixmap p = *Pixmap::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* q = p.view().pixel(x, y);
      q[0] = uint8_t(x * 3);
      q[1] = uint8_t(y * 5);
      q[2] = uint8_t(x + y);
      q[3] = 255;
    }
  }
  return p;
}

int largest_difference(const Pixmap& a, const Pixmap& b) {
  int most = 0;
  for (size_t i = 0; i < a.size_bytes(); ++i)
    most = std::max(most, std::abs(a.data()[i] - b.data()[i]));
  return most;
}

class PanelCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Settings settings = Settings::default_for(0);
    panels = panel_set({60, 20, 460, 200}, settings.panels,
                       split_query_buttons(settings.buttons, 0, settings.buttons.size()),
                       std::vector<Monitor>{{0, 0, 560, 300, 1.0f}});
    view.icons = {Icon::google, Icon::translate, Icon::images};
    view.colour = 0xFF3539E5u;
  }
  PanelSet panels;
  EditorPanelView view;
  PanelCache cache;
};

TEST_F(PanelCacheTest, LooksAsDrawnAfreshWhereverTheAreaStarts) {
  Pixmap direct = background(560, 300);
  const std::vector<ChromeText> texts = draw_panel(direct.view(), panels.queries, view);
  draw_panel(direct.view(), panels.tools, view);

  Pixmap cached = background(560, 300);
  EXPECT_EQ(cache.draw(cached.view(), 0, 0, panels.queries, view), texts);
  cache.draw(cached.view(), 0, 0, panels.tools, view);
  // Blended once instead of layer by layer: the rounding may differ by a step or two.
  EXPECT_LE(largest_difference(direct, cached), 2);

  // An area starting at (100, 150): the same pixels there, the texts still in image terms.
  Pixmap part = background(560, 300);
  const auto view_of_part =
      *PixmapView::borrow(part.view().pixel(100, 150), 460, 150, part.stride());
  EXPECT_EQ(cache.draw(view_of_part, 100, 150, panels.queries, view), texts);
  cache.draw(view_of_part, 100, 150, panels.tools, view);
  for (int y = 150; y < 300; ++y) {
    for (int x = 100; x < 560; ++x) {
      ASSERT_EQ(0, std::memcmp(part.pixel(x, y), cached.pixel(x, y), 4)) << x << "," << y;
    }
  }
}

TEST_F(PanelCacheTest, AChangedStateIsDrawnAgainAndAnEarlierOneComesBack) {
  const auto paint = [&](const EditorPanelView& v) {
    Pixmap p = background(560, 300);
    cache.draw(p.view(), 0, 0, panels.tools, v);
    return p;
  };
  const Pixmap plain = paint(view);
  EditorPanelView hovered = view;
  hovered.hover = PanelItem::of_tool(Tool::Line);
  const Pixmap hover = paint(hovered);
  EXPECT_GT(largest_difference(plain, hover), 10);
  // More states than the cache keeps, then the first again: drawn as before.
  for (const Tool t : {Tool::Pencil, Tool::Brush, Tool::Arrow, Tool::Rectangle, Tool::Text,
                       Tool::MagicPencil, Tool::FilledRectangle, Tool::Line}) {
    EditorPanelView v = view;
    v.tool = t;
    paint(v);
  }
  EXPECT_EQ(largest_difference(paint(view), plain), 0);
  EXPECT_EQ(largest_difference(paint(hovered), hover), 0);
}

}  // namespace
}  // namespace tessivo

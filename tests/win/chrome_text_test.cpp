// The chrome's texts drawn by the real fonts into the editor's back buffer: the letters of the
// Google buttons and a tooltip land inside the rectangles the layout gave them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/panel_paint.h"
#include "editor/bubble.h"
#include "editor/panels.h"
#include "win/overlay/overlay_host.h"

namespace tessivo::win {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 420;

std::vector<uint8_t> pixels_of(GdiSurface& surface) {
  surface.flush();
  const auto view = surface.pixels();
  if (!view) return {};
  return {view->data(), view->data() + size_t(view->stride()) * view->height()};
}

struct Spread {
  int inside = 0;
  int outside = 0;
};

// How many pixels the text changed inside its rectangle and outside it.
Spread draw_and_compare(GdiSurface& surface, const ChromeText& text) {
  const std::vector<uint8_t> before = pixels_of(surface);
  surface.draw_text(text);
  const std::vector<uint8_t> after = pixels_of(surface);
  Spread spread;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = (size_t(y) * kWidth + x) * 4;
      if (std::memcmp(&before[i], &after[i], 3) == 0) continue;
      (text.rect.contains(x, y) ? spread.inside : spread.outside) += 1;
    }
  }
  return spread;
}

class ChromeTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = GdiSurface::create(kWidth, kHeight);
    ASSERT_TRUE(made) << made.error().text();
    surface = std::move(*made);
    const Settings settings = Settings::default_for(0);
    panels = panel_set(kSelection, settings.panels,
                       split_query_buttons(settings.buttons, 0, settings.buttons.size()),
                       std::vector<Monitor>{{0, 0, kWidth, kHeight, 1.0f}});
    const auto view = surface->pixels();
    ASSERT_TRUE(view);
    view->clear();
    EditorPanelView shown;
    shown.icons = {Icon::google, Icon::translate, Icon::images};
    shown.active = 1;  // the letters of the active button are white, the others grey
    shown.active_button = 1;
    draw_panel(*view, panels.tools, shown);
    texts = draw_panel(*view, panels.queries, shown);
  }

  static constexpr IntRect kSelection{100, 40, 500, 340};
  std::unique_ptr<GdiSurface> surface;
  PanelSet panels;
  std::vector<ChromeText> texts;
};

TEST_F(ChromeTextTest, TheGoogleButtonsLettersStayInTheirButtons) {
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "G");
  EXPECT_EQ(texts[1].text, "A\xD0\xAF");
  for (const ChromeText& text : texts) {
    SCOPED_TRACE(text.text);
    EXPECT_TRUE(text.semibold);
    const Spread spread = draw_and_compare(*surface, text);
    EXPECT_GT(spread.inside, 15);
    EXPECT_EQ(spread.outside, 0);
  }
}

TEST_F(ChromeTextTest, ATooltipStaysInItsBubble) {
  BubbleContent content{"Copy the text \xC2\xB7 Ctrl+Shift+C",
                        PanelItem::of(PanelItem::Kind::CopyText)};
  const auto bubble = place_bubble(content, panels, *surface, false);
  ASSERT_TRUE(bubble);
  // Beside the vertical queries panel, right of it, inside the surface.
  EXPECT_EQ(bubble->box.left, panels.queries.panel.right + 4);
  EXPECT_LE(bubble->box.right, kWidth);
  const Spread spread = draw_and_compare(*surface, bubble->text);
  EXPECT_GT(spread.inside, 100);
  EXPECT_EQ(spread.outside, 0);
  // The measured text leaves the margins free: round(8) left and right.
  const auto size = surface->measure_text(bubble->text.text, bubble->text.size);
  ASSERT_TRUE(size);
  EXPECT_EQ(bubble->box.width(), size->width + 16);
  EXPECT_EQ(bubble->box.height(), size->height + 6);
}

}  // namespace
}  // namespace tessivo::win

// Where the panels, their buttons and the palette stand for a selection, worked out by hand from
// the sizes at 96 dpi: buttons 32, padding 4, gap 8, separators 9, palette swatches 26.
#include "editor/panels.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

const std::vector<Monitor> kScreen{{0, 0, 1920, 1080, 1.0f}};

Settings defaults() { return Settings::default_for(0); }

PanelSet panels_of(const IntRect& selection, const Settings& settings = defaults(),
                   const std::vector<Monitor>& monitors = kScreen) {
  return panel_set(selection, settings.panels,
                   split_query_buttons(settings.buttons, 0, settings.buttons.size()), monitors);
}

std::vector<PanelItem> items_of(const PanelLayout& layout) {
  std::vector<PanelItem> items;
  for (const PanelButton& b : layout.items) items.push_back(b.item);
  return items;
}

TEST(PanelLayoutTest, PlacesOfBothPanels) {
  struct Case {
    const char* name;
    IntRect selection;
    Panels places;
    IntRect tools;
    Side tools_side;
    IntRect queries;
    Side queries_side;
  };
  const Panels standard;
  const Panels row_right{{Side::bottom, Align::right}, {Side::bottom, Align::right}, Panel::tools};
  const Panels row_right_queries_first{row_right.tools, row_right.queries, Panel::queries};
  const Panels row_left{{Side::bottom, Align::left}, {Side::bottom, Align::left}, Panel::tools};
  const Case cases[] = {
      {"below and right of the selection",
       {600, 300, 1000, 600},
       standard,
       {622, 608, 1000, 648},
       Side::bottom,
       {1008, 300, 1048, 600},
       Side::right},
      {"the selection ends at the screen's bottom: the tools go above it",
       {600, 700, 1000, 1080},
       standard,
       {622, 652, 1000, 692},
       Side::top,
       {1008, 780, 1048, 1080},
       Side::right},
      {"no room above or below either: inside, 8 px above its bottom edge",
       {600, 20, 1000, 1080},
       standard,
       {622, 1032, 1000, 1072},
       Side::top,
       {1008, 780, 1048, 1080},
       Side::right},
      {"the whole monitor: both inside, the queries panel ending 8 px above the tools",
       {0, 0, 1920, 1080},
       standard,
       {1542, 1032, 1920, 1072},
       Side::top,
       {1872, 724, 1912, 1024},
       Side::left},
      {"one side and align: in a row, the first nearer the left, 8 px apart",
       {600, 300, 1000, 600},
       row_right,
       {314, 608, 692, 648},
       Side::bottom,
       {700, 608, 1000, 648},
       Side::bottom},
      {"the same with the queries panel first",
       {600, 300, 1000, 600},
       row_right_queries_first,
       {622, 608, 1000, 648},
       Side::bottom,
       {314, 608, 614, 648},
       Side::bottom},
      {"a row aligned left starts at the selection's left edge",
       {600, 300, 1000, 600},
       row_left,
       {600, 608, 978, 648},
       Side::bottom,
       {986, 608, 1286, 648},
       Side::bottom},
      {"a row kept on the monitor",
       {100, 300, 300, 600},
       row_right,
       {0, 608, 378, 648},
       Side::bottom,
       {386, 608, 686, 648},
       Side::bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings = defaults();
    settings.panels = c.places;
    const PanelSet set = panels_of(c.selection, settings);
    EXPECT_EQ(set.tools.panel, c.tools);
    EXPECT_EQ(set.tools.side, c.tools_side);
    EXPECT_EQ(set.queries.panel, c.queries);
    EXPECT_EQ(set.queries.side, c.queries_side);
    EXPECT_EQ(set.tools.vertical, c.tools_side == Side::left || c.tools_side == Side::right);
  }
}

TEST(PanelLayoutTest, ButtonsAndSeparatorsInOrder) {
  const PanelSet set = panels_of({600, 300, 1000, 600});
  const PanelLayout& tools = set.tools;
  ASSERT_EQ(tools.items.size(), 11u);
  for (size_t t = 0; t < kToolCount; ++t) {
    EXPECT_EQ(tools.items[t].item, PanelItem::of_tool(Tool(t)));
    const int32_t x = 626 + int32_t(t) * 32;
    EXPECT_EQ(tools.items[t].rect, (IntRect{x, 612, x + 32, 644}));
  }
  EXPECT_EQ(tools.items[8], (PanelButton{PanelItem::of(Kind::Palette), {891, 612, 923, 644}}));
  EXPECT_EQ(tools.items[9], (PanelButton{PanelItem::of(Kind::Undo), {923, 612, 955, 644}}));
  EXPECT_EQ(tools.items[10], (PanelButton{PanelItem::of(Kind::Close), {964, 612, 996, 644}}));
  EXPECT_EQ(tools.separators, (std::vector<IntRect>{{882, 612, 891, 644}, {955, 612, 964, 644}}));

  const PanelLayout& queries = set.queries;
  EXPECT_EQ(items_of(queries),
            (std::vector<PanelItem>{PanelItem::of_query(0), PanelItem::of_query(1),
                                    PanelItem::of_query(2), PanelItem::of(Kind::Record),
                                    PanelItem::of(Kind::Mask), PanelItem::of(Kind::Copy),
                                    PanelItem::of(Kind::CopyText), PanelItem::of(Kind::Save)}));
  EXPECT_EQ(queries.items[0].rect, (IntRect{1012, 304, 1044, 336}));
  EXPECT_EQ(queries.items[2].rect, (IntRect{1012, 377, 1044, 409}));
  EXPECT_EQ(queries.items[7].rect, (IntRect{1012, 564, 1044, 596}));
  EXPECT_EQ(queries.separators.size(), 4u);
  EXPECT_EQ(queries.separators[0], (IntRect{1012, 368, 1044, 377}));
  EXPECT_EQ(queries.monitor, (IntRect{0, 0, 1920, 1080}));
}

TEST(PanelLayoutTest, QueryGroupsLeaveOutTheEmptyOnes) {
  struct Case {
    const char* name;
    std::vector<Mode> modes;
    std::vector<std::vector<uint64_t>> groups;
  };
  const Case cases[] = {
      {"both kinds, images last", {Mode::images, Mode::chat, Mode::ai}, {{1, 2}, {0}}},
      {"no images button", {Mode::chat, Mode::answer}, {{0, 1}}},
      {"only images buttons", {Mode::images}, {{0}}},
      {"no button", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings = defaults();
    settings.buttons.clear();
    for (const Mode m : c.modes) settings.buttons.push_back({"b", m, "", "x", std::nullopt});
    const PanelSet set = panels_of({600, 300, 1000, 600}, settings);
    // The query groups, then Record, Mask and the copy-and-save group.
    EXPECT_EQ(set.queries.separators.size(), c.groups.size() + 2);
    size_t at = 0;
    for (const auto& group : c.groups) {
      for (const uint64_t i : group)
        EXPECT_EQ(set.queries.items[at++].item, PanelItem::of_query(i));
    }
    EXPECT_EQ(set.queries.items[at].item, PanelItem::of(Kind::Record));
  }
  const std::vector<QueryButton> buttons(5, {"b", Mode::images, "", "x", std::nullopt});
  const QueryButtonSplit split = split_query_buttons(buttons, 1, 99);  // the end is clamped
  EXPECT_EQ(split.images, (std::vector<uint64_t>{1, 2, 3, 4}));
  EXPECT_TRUE(split.others.empty());
}

TEST(PanelLayoutTest, SizesFollowTheMonitorScale) {
  const std::vector<Monitor> monitors{{0, 0, 2400, 1350, 1.25f}};
  const PanelSet set = panels_of({600, 300, 1000, 600}, defaults(), monitors);
  // b = 40, p = 5, g = 10, separators 11: 10 + 11 x 40 + 2 x 11 and 10 + 8 x 40 + 4 x 11.
  EXPECT_EQ(set.tools.panel, (IntRect{528, 610, 1000, 660}));
  EXPECT_EQ(set.tools.items[0].rect, (IntRect{533, 615, 573, 655}));
  EXPECT_EQ(set.tools.separators[0], (IntRect{853, 615, 864, 655}));
  EXPECT_EQ(set.queries.panel, (IntRect{1010, 226, 1060, 600}));
  EXPECT_EQ(set.tools.scale, 1.25f);
  // The palette: swatches of 33, inset 7, 5 px below the panel.
  const auto palette = palette_geometry(set.tools, 8);
  ASSERT_TRUE(palette);
  const int32_t width = 8 * 33 + 10 + 4;
  const IntRect& button = set.tools.items[8].rect;
  const int32_t x = button.left + 20 - width / 2;
  EXPECT_EQ(palette->palette, (IntRect{x, 665, x + width, 665 + 33 + 14}));
  EXPECT_EQ(palette->swatches[1], (IntRect{x + 7 + 33, 672, x + 7 + 66, 705}));
}

TEST(PanelLayoutTest, ThePaletteOpensOutwardWhereItFits) {
  struct Case {
    const char* name;
    IntRect selection;
    IntRect palette;
  };
  const Case cases[] = {
      // The Palette button is (891, y) to (923, y + 32): the palette of 8 x 26 + 12 px is
      // centred under it, round(8) / 2 px away.
      {"below the panel", {600, 300, 1000, 600}, {797, 652, 1017, 690}},
      {"the panel at the screen's bottom: above it",
       {600, 300, 1000, 1030},
       {797, 996, 1017, 1034}},
      {"the panel inside the selection: toward its inside",
       {600, 20, 1000, 1080},
       {797, 990, 1017, 1028}},
      {"kept on the monitor", {1500, 300, 1920, 600}, {1700, 652, 1920, 690}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto palette = palette_geometry(panels_of(c.selection).tools, 8);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->palette, c.palette);
    ASSERT_EQ(palette->swatches.size(), 8u);
    const int32_t x = c.palette.left + 6;
    EXPECT_EQ(palette->swatches[3],
              (IntRect{x + 78, c.palette.top + 6, x + 104, c.palette.top + 32}));
  }
  // A vertical panel opens its palette beside it; a panel without a Palette button has none.
  PanelLayout column = layout_button_row({{PanelItem::of(Kind::Palette)}}, {1008, 300, 1048, 340},
                                         true, 1.0f, Side::right, {0, 0, 1920, 1080});
  const auto beside = palette_geometry(column, 2);
  ASSERT_TRUE(beside);
  EXPECT_EQ(beside->palette, (IntRect{1052, 288, 1090, 352}));
  EXPECT_EQ(beside->swatches[1], (IntRect{1058, 320, 1084, 346}));
  EXPECT_FALSE(palette_geometry(panels_of({600, 300, 1000, 600}).queries, 8));
}

TEST(PanelLayoutTest, TheRecordingControlPanel) {
  const PanelLayout running = recording_control_panel(80, false, 1.0f);
  EXPECT_EQ(running.panel, (IntRect{0, 0, 184, 40}));
  EXPECT_EQ(running.monitor, (IntRect{0, 0, 184, 40}));
  EXPECT_EQ(running.side, Side::bottom);
  EXPECT_FALSE(running.vertical);
  EXPECT_EQ(running.items,
            (std::vector<PanelButton>{{PanelItem::of(Kind::Microphone), {84, 4, 116, 36}},
                                      {PanelItem::of(Kind::Pause), {116, 4, 148, 36}},
                                      {PanelItem::of(Kind::Stop), {148, 4, 180, 36}}}));
  EXPECT_TRUE(running.separators.empty());
  const PanelLayout paused = recording_control_panel(80, true, 1.5f);
  EXPECT_EQ(paused.items[1].item, PanelItem::of(Kind::Resume));
  EXPECT_EQ(paused.panel, (IntRect{0, 0, 80 + 12 + 144, 60}));
}

TEST(PanelLayoutTest, HugeSizesSaturateInsteadOfWrapping) {
  // At a scale of 1e8 a button is wider than the i32 range: the length is worked out in 64 bits
  // and saturates, and every rectangle stays ordered.
  const std::vector<Monitor> monitors{{0, 0, 1920, 1080, 1e8f}};
  const PanelSet set = panels_of({600, 300, 1000, 600}, defaults(), monitors);
  for (const PanelLayout* p : {&set.tools, &set.queries}) {
    EXPECT_LE(p->panel.left, p->panel.right);
    EXPECT_LE(p->panel.top, p->panel.bottom);
    for (const PanelButton& b : p->items) EXPECT_LE(b.rect.left, b.rect.right);
  }
  PanelGroups many(1);
  many[0].assign(1000, PanelItem::of(Kind::Copy));
  const PanelPlacement placed =
      place_panel(many, Side::bottom, Align::left, {600, 300, 1000, 600}, monitors);
  EXPECT_EQ(placed.length, INT32_MAX);
  const auto palette = palette_geometry(set.tools, 1000);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->palette.right, INT32_MAX);
}

}  // namespace
}  // namespace tessivo

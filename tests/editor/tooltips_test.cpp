// The tooltip of every panel button, with its shortcut, in English and in a translation.
#include "editor/tooltips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../text/language_scope.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

TEST(TooltipTest, EveryButtonsText) {
  Settings settings = Settings::default_for(0);
  settings.buttons = {
      {"Ask", Mode::chat, "", std::string("g"), std::nullopt},
      {"No key", Mode::ai, "", std::nullopt, std::nullopt},
      {"Empty key", Mode::ai, "", std::string(""), std::nullopt},
      {"Digit", Mode::images, "", std::string("7x"), std::nullopt},
      {"Accent", Mode::ai, "", std::string("\xC3\xA9"), std::nullopt},
  };
  struct Case {
    PanelItem item;
    bool ask;
    std::optional<float> fraction;
    std::string text;
  };
  const std::string mask_long =
      "Mask private data \xC2\xB7 Ctrl+M \xC2\xB7 names and addresses once the model is "
      "downloaded, ";
  const Case cases[] = {
      {PanelItem::of_tool(Tool::Pencil), false, {}, "Pencil \xC2\xB7 P"},
      {PanelItem::of_tool(Tool::FilledRectangle), false, {}, "Filled rectangle \xC2\xB7 F"},
      {PanelItem::of_tool(Tool::Text), false, {}, "Text \xC2\xB7 N"},
      {PanelItem::of_tool(Tool::MagicPencil), false, {}, "Magic pencil \xC2\xB7 M"},
      {PanelItem::of(Kind::Palette), false, {}, "Colour \xC2\xB7 the width with the mouse wheel"},
      {PanelItem::of(Kind::Mask), false, {}, "Mask private data \xC2\xB7 Ctrl+M"},
      {PanelItem::of(Kind::Mask), false, 0.5f, mask_long + "50%"},
      {PanelItem::of(Kind::Mask), false, 0.999f, mask_long + "99%"},
      {PanelItem::of(Kind::Mask), false, 0.0f, mask_long + "0%"},  // a total of 0 bytes
      {PanelItem::of(Kind::Mask), false, 1.0f, mask_long + "99%"},
      {PanelItem::of(Kind::Mask), false, std::nanf(""), mask_long + "0%"},
      {PanelItem::of(Kind::Undo), false, {}, "Undo \xC2\xB7 Ctrl+Z"},
      {PanelItem::of(Kind::Copy), false, {}, "Copy \xC2\xB7 Ctrl+C"},
      {PanelItem::of(Kind::CopyText), false, {}, "Copy the text \xC2\xB7 Ctrl+Shift+C"},
      {PanelItem::of(Kind::Save), true, {}, "Save \xC2\xB7 Ctrl+S"},
      {PanelItem::of(Kind::Save),
       false,
       {},
       "Save \xC2\xB7 Ctrl+S \xC2\xB7 choose where \xC2\xB7 Ctrl+Shift+S"},
      {PanelItem::of(Kind::Record), false, {}, "Record a video or a GIF \xC2\xB7 Ctrl+R"},
      {PanelItem::of_query(0), false, {}, "Ask \xC2\xB7 G"},  // a lower-case key shows upper case
      {PanelItem::of_query(1), false, {}, "No key"},
      {PanelItem::of_query(2), false, {}, "Empty key"},
      {PanelItem::of_query(3), false, {}, "Digit \xC2\xB7 7"},
      {PanelItem::of_query(4), false, {}, "Accent \xC2\xB7 \xC3\xA9"},
      {PanelItem::of_query(5), false, {}, ""},
      {PanelItem::of(Kind::Close), false, {}, "Close \xC2\xB7 Esc"},
      {PanelItem::of(Kind::Microphone), false, {}, ""},
      {PanelItem::of(Kind::Pause), false, {}, ""},
      {PanelItem::of(Kind::Resume), false, {}, ""},
      {PanelItem::of(Kind::Stop), false, {}, ""},
      {PanelItem::none(), false, {}, ""},
  };
  for (const Case& c : cases) {
    settings.save.ask = c.ask;
    EXPECT_EQ(tooltip_text(settings, c.item, c.fraction), c.text)
        << int(c.item.kind) << " " << c.item.button;
  }
}

TEST(TooltipTest, TranslatedBeforeThePlaceholdersAreFilled) {
  test::LanguageScope german(test::code("de"));
  const Settings settings = Settings::default_for(test::code("de"));
  EXPECT_EQ(tooltip_text(settings, PanelItem::of(Kind::Copy), std::nullopt),
            "Kopieren \xC2\xB7 Ctrl+C");
  EXPECT_EQ(tooltip_text(settings, PanelItem::of_tool(Tool::Pencil), std::nullopt),
            "Stift \xC2\xB7 P");
  const std::string mask = tooltip_text(settings, PanelItem::of(Kind::Mask), 0.25f);
  EXPECT_NE(mask.find("25"), std::string::npos) << mask;
  EXPECT_EQ(mask.find("{}"), std::string::npos) << mask;
  EXPECT_EQ(tooltip_text(settings, PanelItem::of_query(0), std::nullopt),
            settings.buttons[0].name + " \xC2\xB7 G");
}

TEST(TooltipTest, ProgressPercentIsWholeAndNeverAHundred) {
  struct Case {
    float fraction;
    const char* percent;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {0.009f, "0"},
      {0.1f, "10"},
      {0.999f, "99"},
      {1.0f, "99"},
      {7.5f, "99"},
      {-3.0f, "0"},
      {std::nanf(""), "0"},
      {std::numeric_limits<float>::infinity(), "99"},
      {-std::numeric_limits<float>::infinity(), "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model_progress_percent(c.fraction), c.percent) << c.fraction;
}

TEST(TooltipTest, AButtonWithoutItsOwnIconShowsOneByItsMode) {
  QueryButton b{"b", Mode::images, "", std::nullopt, std::nullopt};
  EXPECT_EQ(query_button_icon(b), Icon::images);
  b.mode = Mode::chat;
  EXPECT_EQ(query_button_icon(b), Icon::google);
  b.icon = Icon::question;
  EXPECT_EQ(query_button_icon(b), Icon::question);
}

}  // namespace
}  // namespace tessivo

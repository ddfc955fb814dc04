// The answer card's sizes and layout, with measurements that count characters: every
// character is 10 pixels wide and every wrapped line 20 high.
#include "card/card_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivo {
namespace {

constexpr int32_t kChar = 10;
constexpr int32_t kLine = 20;
constexpr int32_t kScrollBar = 17;

int32_t line_width(std::string_view line) { return static_cast<int32_t>(line.size()) * kChar; }

// Lines at line feeds (a CR before one is no character), each wrapped at the width.
int32_t wrapped_height(std::string_view text, int32_t width) {
  const int32_t per_line = std::max(1, width / kChar);
  int32_t lines = 0;
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines += std::max<int32_t>(1, (static_cast<int32_t>(line.size()) + per_line - 1) / per_line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines * kLine;
}

CardLayout lay(std::string_view text, uint32_t dpi, IntRect work_area) {
  const IntRect selection{work_area.left + 100, work_area.top + 100, work_area.left + 300,
                          work_area.top + 200};
  return layout_card(text, {dpi, selection, work_area, kScrollBar}, line_width, wrapped_height);
}

TEST(CardLayout, SizesScaleWithTheDpi) {
  const CardSizes at96 = card_sizes(96);
  EXPECT_EQ(at96.margin, 14);
  EXPECT_EQ(at96.least_width, 240);
  EXPECT_EQ(at96.text_font, 15);
  const CardSizes at144 = card_sizes(144);
  EXPECT_EQ(at144.margin, 21);
  EXPECT_EQ(at144.button_height, 39);
  EXPECT_EQ(at144.least_width, 360);
  EXPECT_EQ(at144.greatest_width, 840);
  EXPECT_EQ(at144.greatest_height, 720);
  EXPECT_EQ(at144.pad, 6);
  EXPECT_EQ(card_sizes(120).margin, 18);  // 17.5 rounds away from zero
}

TEST(CardLayout, TheWaitingTextGetsTheLeastWidth) {
  const CardLayout l = lay("Google is thinking…", 96, {0, 0, 1920, 1040});
  EXPECT_EQ(l.card.width(), 240);
  EXPECT_EQ(l.card.height(), kLine + 4 + 26 + 28);
  EXPECT_FALSE(l.scroll_bar);
  // The text box at the margin, reaching half a margin into the button's row.
  EXPECT_EQ(l.text_box, (IntRect{14, 14, 240 - 14, 14 + int32_t(l.card.height()) - 26 - 28 + 7}));
  // Beside the selection: to its right, 8 pixels away, its top level with the selection's.
  EXPECT_EQ(l.card.left, 308);
  EXPECT_EQ(l.card.top, 100);
}

TEST(CardLayout, TheHeightLimitIsTheSmallerOfItsOwnAndSixTenthsOfTheWorkArea) {
  const std::string tall(200, '\n');
  const struct {
    uint32_t dpi;
    int32_t work_height;
    int64_t limit;
  } cases[] = {{144, 1200, 720}, {144, 1300, 720}, {96, 700, 420}, {96, 1040, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + std::to_string(c.work_height));
    const CardLayout l = lay(tall, c.dpi, {0, 0, 2400, c.work_height});
    EXPECT_EQ(l.card.height(), c.limit);
    EXPECT_TRUE(l.scroll_bar);
  }
}

TEST(CardLayout, ALongLineWrapsWithinTheGreatestWidth) {
  const std::string line(200, 'x');
  const CardLayout l = lay(line, 96, {0, 0, 1920, 1040});
  EXPECT_EQ(l.card.width(), 560);
  // 532 pixels of text hold 53 characters: four lines.
  EXPECT_EQ(l.card.height(), 4 * kLine + 4 + 26 + 28);
  // A narrow work area narrows the card by its edges' gaps.
  EXPECT_EQ(lay(line, 96, {0, 0, 500, 1040}).card.width(), 500 - 16);
}

TEST(CardLayout, ATallAnswerScrollsAndAShorterOneHidesTheScrollBarAgain) {
  std::string tall;
  for (int i = 0; i < 30; ++i) tall += "line of text\n";
  const CardLayout scrolled = lay(tall, 96, {0, 0, 1920, 1040});
  EXPECT_TRUE(scrolled.scroll_bar);
  EXPECT_EQ(scrolled.card.height(), 480);
  // Wider by the scroll bar than the text alone needs, keeping the text's own width.
  EXPECT_EQ(scrolled.card.width(), std::max<int64_t>(240, 12 * kChar + 28 + kScrollBar));
  const CardLayout shorter = lay("line of text\nline of text", 96, {0, 0, 1920, 1040});
  EXPECT_FALSE(shorter.scroll_bar);
  EXPECT_LT(shorter.card.height(), 480);
}

TEST(CardLayout, AnAnswerJustOverTheLimitWithTheScrollBarIsExactlyTheLimit) {
  // 21 lines: 420 + 58 = 478 fits; 22 lines (498) do not.
  std::string text;
  for (int i = 0; i < 22; ++i) text += (i ? "\n" : "") + std::string("word");
  const CardLayout l = lay(text, 96, {0, 0, 1920, 1040});
  EXPECT_EQ(l.card.height(), 480);
  EXPECT_TRUE(l.scroll_bar);
  text = text.substr(0, text.rfind('\n'));
  EXPECT_FALSE(lay(text, 96, {0, 0, 1920, 1040}).scroll_bar);
}

TEST(CardLayout, LinesEndInCrLfExactlyOnce) {
  const struct {
    std::string_view in, out;
  } cases[] = {{"a\r\nb\nc", "a\r\nb\r\nc"},
               {"", ""},
               {"\n\r\n", "\r\n\r\n"},
               {"a\rb", "a\rb"},
               {"x\r\n", "x\r\n"}};
  for (const auto& c : cases) EXPECT_EQ(card_text_with_crlf(c.in), c.out) << c.in;
}

TEST(CardLayout, TheWidestLineDropsTheCarriageReturnBeforeALineFeed) {
  EXPECT_EQ(widest_line_width("", line_width), 0);
  EXPECT_EQ(widest_line_width("ab\r\nabcd\nabc", line_width), 40);
  EXPECT_EQ(widest_line_width("abc\r\n", line_width), 30);
  EXPECT_EQ(widest_line_width("a\r", line_width), 20);  // no line feed follows: it counts
}

TEST(CardLayout, TheButtonSitsInTheBottomRightCorner) {
  const IntRect button = card_button_rect(300, 200, 120, 96);
  EXPECT_EQ(button, (IntRect{300 - 14 - 120, 200 - 26, 300 - 14, 200 - 7}));
  EXPECT_TRUE(button.contains(button.left, button.top));
  EXPECT_FALSE(button.contains(button.right, button.top));
}

}  // namespace
}  // namespace tessivo

#include "annotation/tool.h"

#include <gtest/gtest.h>

#include "text/text.h"

namespace tessivo {
namespace {

struct ToolCase {
  int value;
  char letter;
  std::string_view name;
};

TEST(Tool, LettersAndEnglishNames) {
  const ToolCase cases[] = {
      {0, 'P', "Pencil"},   {1, 'B', "Brush"},        {2, 'L', "Line"},
      {3, 'A', "Arrow"},    {4, 'R', "Rectangle"},    {5, 'F', "Filled rectangle"},
      {6, 'N', "Text"},     {7, 'M', "Magic pencil"}, {8, 'P', "Pencil"},
      {255, 'P', "Pencil"},  // no tool, and a byte that names none
  };
  const std::uint8_t saved = current_language.exchange(0);
  for (const auto& c : cases) {
    const auto tool = static_cast<Tool>(c.value);
    EXPECT_EQ(tool_letter(tool), c.letter) << c.value;
    EXPECT_EQ(tool_name(tool), c.name) << c.value;
  }
  current_language.store(saved);
}

TEST(Tool, LetterKeys) {
  for (uint32_t key = 0; key < 0x200; ++key) {
    const std::size_t at = TOOL_LETTERS.find(static_cast<char>(key));
    const Tool expected =
        key < 0x80 && at != std::string_view::npos ? static_cast<Tool>(at) : Tool::None;
    EXPECT_EQ(tool_for_letter(key), expected) << key;
  }
  EXPECT_EQ(tool_for_letter('M'), Tool::MagicPencil);
  EXPECT_EQ(tool_for_letter('n'), Tool::None);  // keys arrive as upper-case virtual-key codes
  EXPECT_EQ(tool_for_letter('R' + 0x100), Tool::None);
}

TEST(Tool, NamesFollowTheCurrentLanguage) {
  const std::uint8_t saved = current_language.exchange(find_language("ru").value());
  EXPECT_EQ(tool_name(Tool::FilledRectangle), "Закрашенный прямоугольник");
  EXPECT_EQ(tool_name(Tool::None), "Карандаш");
  current_language.store(saved);
}

}  // namespace
}  // namespace tessivo

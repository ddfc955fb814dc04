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

TEST(Tool, NamesFollowTheCurrentLanguage) {
  const std::uint8_t saved = current_language.exchange(find_language("ru").value());
  EXPECT_EQ(tool_name(Tool::FilledRectangle), "Закрашенный прямоугольник");
  EXPECT_EQ(tool_name(Tool::None), "Карандаш");
  current_language.store(saved);
}

}  // namespace
}  // namespace tessivo

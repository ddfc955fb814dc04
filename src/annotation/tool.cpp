#include "annotation/tool.h"

#include <array>

#include "text/text.h"

namespace tessivo {
namespace {

constexpr std::array<std::string_view, kToolCount> TOOL_NAMES = {
    english("Pencil"), english("Brush"),        english("Line"),
    english("Arrow"),  english("Rectangle"),    english("Filled rectangle"),
    english("Text"),   english("Magic pencil"),
};

// Indexed by the letter minus 'A', over 'A'..'R', the last letter of a tool.
constexpr std::size_t kLetterSpan = 'R' - 'A' + 1;

constexpr std::array<Tool, kLetterSpan> letter_table() {
  std::array<Tool, kLetterSpan> table{};
  table.fill(Tool::None);
  for (std::size_t i = 0; i < kToolCount; ++i) {
    table[static_cast<std::size_t>(TOOL_LETTERS[i] - 'A')] = static_cast<Tool>(i);
  }
  return table;
}

constexpr std::array<Tool, kLetterSpan> LETTER_TOOLS = letter_table();

std::size_t index_of(Tool tool) {
  const auto value = static_cast<std::size_t>(tool);
  return value < kToolCount ? value : 0;
}

}  // namespace

std::string_view tool_name(Tool tool) { return translate(TOOL_NAMES[index_of(tool)]); }

char tool_letter(Tool tool) { return TOOL_LETTERS[index_of(tool)]; }

Tool tool_for_letter(uint32_t key) {
  if (key < 'A' || key - 'A' >= kLetterSpan) return Tool::None;
  return LETTER_TOOLS[key - 'A'];
}

}  // namespace tessivo

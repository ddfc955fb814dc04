#pragma once
// The editor's drawing tools, their letters and their translated names.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessivo {

enum class Tool : std::uint8_t {
  Pencil = 0,
  Brush = 1,
  Line = 2,
  Arrow = 3,
  Rectangle = 4,
  FilledRectangle = 5,
  Text = 6,
  MagicPencil = 7,
  None = 8,  // the editor starts with no tool
};

inline constexpr std::size_t kToolCount = 8;
// One letter per tool, in value order.
inline constexpr std::string_view TOOL_LETTERS = "PBLARFNM";

// The tool's name in current_language; any value but Brush..MagicPencil gives "Pencil".
std::string_view tool_name(Tool tool);
// The tool's letter; like tool_name, any value but Brush..MagicPencil gives 'P'.
char tool_letter(Tool tool);
// The tool of a letter key (a virtual-key code: upper-case letters): the eight letters of
// TOOL_LETTERS; every other key gives Tool::None.
Tool tool_for_letter(uint32_t key);

}  // namespace tessivo

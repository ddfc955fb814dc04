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

std::size_t index_of(Tool tool) {
  const auto value = static_cast<std::size_t>(tool);
  return value < kToolCount ? value : 0;
}

}  // namespace

std::string_view tool_name(Tool tool) { return translate(TOOL_NAMES[index_of(tool)]); }

char tool_letter(Tool tool) { return TOOL_LETTERS[index_of(tool)]; }

}  // namespace tessivo

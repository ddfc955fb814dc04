#pragma once
// The program's vector icons: each a list of stroked paths, filled paths and filled circles on a
// 20 x 20 grid (y downward), kept as data so that the panels and the guide page draw the same
// pictures.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "annotation/tool.h"
#include "base/rect.h"
#include "draw/path.h"
#include "draw/pixmap.h"

namespace tessivo {

struct IconPart {
  enum class Kind : uint8_t { Stroke, Fill, Circle };
  Kind kind = Kind::Stroke;
  std::string_view path;  // Stroke and Fill: path data
  float cx = 0;           // Circle
  float cy = 0;
  float radius = 0;
};

// The tools' icons first, in the order of Tool.
enum class IconId : uint8_t {
  Pencil,
  Brush,
  Line,
  Arrow,
  Rectangle,
  FilledRectangle,
  Text,
  MagicPencil,
  Mask,
  Undo,
  Copy,
  CopyText,
  Save,
  Record,
  Images,
  Question,
  Close,
  Microphone,
  MicrophoneOff,
  Pause,
  Resume,
  Stop,
};

struct IconEntry {
  IconId id;
  std::string_view name;  // the tools' names capitalised, the actions' in lower camel case
  std::span<const IconPart> parts;
};

// The icon of a tool's button (a value that is no tool gives the Pencil's).
constexpr IconId tool_icon(Tool tool) {
  const auto index = static_cast<uint8_t>(tool);
  return index < kToolCount ? static_cast<IconId>(index) : IconId::Pencil;
}

// Every icon, in IconId order.
std::span<const IconEntry> icon_table();
std::span<const IconPart> icon_parts(IconId id);

// Path data: tokens apart by white space, each command one upper-case letter of M L H V C Z
// followed by its absolute decimal numbers. Anything else, a missing number, or data giving no
// segment at all makes the whole path nothing.
std::optional<Path> parse_icon_path(std::string_view data);

// The icon scaled by s and centred in the square, in the colour word's colour (red in the low
// byte) with its alpha. Strokes are 1.5 grid units wide with round caps and joins; a part that
// cannot be built is left out.
void draw_icon(PixmapView target, std::span<const IconPart> parts, const IntRect& square,
               uint32_t colour, float scale);

}  // namespace tessivo

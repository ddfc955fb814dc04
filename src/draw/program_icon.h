#pragma once
// The program's icon, painted at any size for the notification area and the window icons.

#include <optional>

#include "draw/pixmap.h"

namespace tessivo {

// A size x size premultiplied pixmap: a rounded accent square with four white corner brackets.
// Nothing for a size of 0 or below, or one too large for a pixmap.
std::optional<Pixmap> draw_program_icon(int size);

}  // namespace tessivo

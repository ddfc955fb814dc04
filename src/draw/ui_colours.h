#pragma once
// Colours that the painters of the user interface share.

#include "draw/pixmap.h"

namespace tessivo {

// The accent: active buttons, the window-highlight frame, handles, level bars, the program icon
// and the recorder's click highlights.
inline constexpr Rgba kAccent{47, 111, 235, 255};

}  // namespace tessivo

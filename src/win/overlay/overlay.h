#pragma once
// The editor's overlay window, as the rest of the program reaches it.

#include <windows.h>

#include "base/error.h"

namespace tessivo::win {

// Registers "Tessivo.overlay" and creates the window hidden; once, at start-up.
Result<void> create_overlay_window(HINSTANCE instance);

// The capture hotkey and a left click on the tray icon: freezes the screen under the editor,
// or starts over when an editor is open and idle.
void start_capture();

}  // namespace tessivo::win

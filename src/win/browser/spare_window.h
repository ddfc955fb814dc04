#pragma once
// The spare browser window: hidden, holding a loaded AI Mode page, ready for a query.

#include <windows.h>

namespace tessivo::win {

// (Re)loads the AI Mode page in the window; without a controller yet it waits as the
// window's pending address.
void reload_spare_window(HWND window);
// A query has taken a window: unless it is armed already, a one-shot thread timer makes sure
// of a spare window 3000 ms later.
void arm_spare_window_timer();
void CALLBACK spare_window_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time);

}  // namespace tessivo::win

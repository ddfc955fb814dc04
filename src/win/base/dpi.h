#pragma once
// The effective DPI of a monitor.

#include <windows.h>

namespace tessivo::win {

// GetDpiForMonitor's effective DPI (shcore.dll is looked up once, not linked); 96 when it
// cannot be read.
UINT effective_monitor_dpi(HMONITOR monitor);

}  // namespace tessivo::win

#pragma once
// The private messages of the main window (other windows give the same numbers other
// meanings; each keeps its own list).

#include <windows.h>

namespace tessivo::win {

enum AppMessage : UINT {
  kTrayCallback = WM_APP + 1,    // lParam: the mouse message or balloon notification
  kUpdateResult = WM_APP + 10,   // lParam owns a boxed update report
  kModelStatus = WM_APP + 11,    // wParam 1: the privacy model just became ready
  kOpenLanguages = WM_APP + 12,  // a second instance started with "--first-run"
  kRecordingEvent = WM_APP + 13, // lParam owns a boxed recording event
};

// The main window's timers.
inline constexpr UINT_PTR kWatcherTimer = 1;

}  // namespace tessivo::win

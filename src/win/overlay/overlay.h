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

// Repaints the open editor's chrome, which shows the privacy model's download; nothing while
// no editor is open.
void invalidate_overlay_chrome();

// The overlay's private messages: the worker threads' results, each boxed in lParam (post them
// with the functions of overlay_results.h).
enum OverlayMessage : UINT {
  kQueryReady = WM_APP + 2,   // wParam: the request number; lParam owns a QueryResult
  kVoiceUpdate = WM_APP + 3,  // lParam owns a VoiceEvent
  kTextRead = WM_APP + 4,     // wParam: the run number; lParam owns a TextReadResult
  kMasksFound = WM_APP + 5,   // wParam: the run number; lParam owns a MaskResult
};

}  // namespace tessivo::win

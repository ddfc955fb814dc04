#pragma once
// The hidden main window "Tessivo.main": the program's central receiver (the capture hotkey,
// the tray icon's callbacks, the shell's "TaskbarCreated", the main timers and the reports
// of the worker threads). Its destruction is the program's shutdown.

#include <windows.h>

namespace tessivo::win {

inline constexpr wchar_t kMainWindowClass[] = L"Tessivo.main";

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The message number of "TaskbarCreated", registered once per process.
UINT taskbar_created_message();

// What the hotkey and a left click on the icon run when no recording ended (start_capture);
// tests put their own in. Returns the one it replaces.
using CaptureAction = void (*)();
CaptureAction set_capture_action(CaptureAction action);

// What ends a running recording, returning whether one ran (stop_recording); tests put their
// own in. Returns the one it replaces.
using StopAction = bool (*)();
StopAction set_stop_action(StopAction action);

}  // namespace tessivo::win

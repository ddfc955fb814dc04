#pragma once
// The window that follows a recording, as the rest of the program reaches it: the embedded
// recorded page playing the recording from its own folder, mapped to a virtual host, where the
// user trims it and copies or saves it as MP4 or GIF. UI thread only.

#include <windows.h>

#include <filesystem>
#include <optional>

#include "record/recording.h"

namespace tessivo::win {

// Opens the window on a finished recording; its folder is the window's from now on. A window
// that is still open is closed first, with its recording's folder.
void open_recorded_window(Recording recording);
// Closes it when it is open: its export stops, its folder is deleted in the background.
void close_recorded_window();

LRESULT CALLBACK recorded_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The open window's recording folder (the parent of its video), or none.
std::optional<std::filesystem::path> recording_folder();

// For tests: the window (null when closed), its recording, and whether its state or its frame's
// record is held further up the stack.
HWND recorded_window();
std::optional<Recording> recorded_window_recording();
bool recorded_window_borrowed();

}  // namespace tessivo::win

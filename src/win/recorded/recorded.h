#pragma once
// The window that follows a recording, as the rest of the program reaches it.

#include "record/recording.h"

namespace tessivo::win {

// Opens the window on a finished recording; its folder is the window's from now on.
void open_recorded_window(Recording recording);
// Closes it when it is open (its export stops, its files are deleted).
void close_recorded_window();

}  // namespace tessivo::win

#pragma once
// The window that follows a recording, as the rest of the program reaches it.

namespace tessivo::win {

// Closes it when it is open (its export stops, its files are deleted).
void close_recorded_window();

}  // namespace tessivo::win

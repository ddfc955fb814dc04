#pragma once
// The process: start-up on the main thread, which becomes the UI thread of the whole
// program, the one message loop, and the console control handler.

#include <windows.h>

#include "base/error.h"

namespace tessivo::win {

// The process exit code: 0 after a normal end, 1 after a fatal start-up error (shown first).
int program_main();

// Start-up, the message loop until the main window is destroyed, and the end.
Result<void> run();

// Serves every window of the program until the quit message, then sets the exited flag.
void run_message_loop();
// The message loop has ended (read by the console control handler on its own thread).
bool loop_exited();

// Closes the program through WM_CLOSE; for a console close event it waits up to 4 s for the
// loop to end. FALSE while there is no main window.
BOOL WINAPI console_ctrl_handler(DWORD event);

}  // namespace tessivo::win

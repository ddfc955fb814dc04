#pragma once
// Starting with Windows: the "Tessivo" value of the current user's Run key.

#include "base/error.h"

namespace tessivo::win {

// On writes the running program's full path in double quotes; off deletes the value (a
// missing one is fine). Either way the start-up manager's "turned off" mark is deleted.
// Errors carry the system's text.
Result<void> set_autostart(bool on);

// Whether Windows starts the program: the Run value is a text, and the start-up manager has
// not switched the entry off (the first byte of its mark is odd when it has).
bool autostart_in_registry();

}  // namespace tessivo::win

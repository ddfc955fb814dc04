#pragma once
// The language chooser, as the rest of the program reaches it.

namespace tessivo::win {

// Opens the chooser unless it is open; with `onboarding` it leads on to the keys page.
void languages_open(bool onboarding);
void languages_close();
// The chooser's cell holds a window.
bool languages_window_open();

}  // namespace tessivo::win

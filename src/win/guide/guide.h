#pragma once
// The "How to use" window, as the rest of the program reaches it.

namespace tessivo::win {

void guide_open();
void guide_close();
// After every reload and apply of the settings.
void guide_refresh();

}  // namespace tessivo::win

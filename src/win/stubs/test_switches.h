#pragma once
// Switches of the temporary service stubs that tests of the main window use.

namespace tessivo::win {

void set_keys_window_open_for_tests(bool open);

}  // namespace tessivo::win

#pragma once
// The program's browser windows, as the rest of the program reaches them.

#include <functional>

namespace tessivo::win {

// Makes sure one hidden, pre-warmed browser window exists; returns at once.
void ensure_spare_browser_window();
// At shutdown: releases the shared environment and closes every browser window.
void close_all_browser_windows();
// Asks whether anyone is signed in to Google; `handler` is called once later on the UI thread.
void query_google_sign_in(std::function<void(bool signed_in)> handler);

}  // namespace tessivo::win

#pragma once
// The program's browser windows and the one WebView2 environment, as the rest of the program
// reaches them. UI thread only.

#include <functional>
#include <string_view>

#include "base/error.h"
#include "win/webview/webview2.h"

namespace tessivo::win {

// Makes sure one hidden, pre-warmed browser window exists; returns at once.
void ensure_spare_browser_window();
// At shutdown: releases the shared environment and closes every browser window.
void close_all_browser_windows();
// Asks whether anyone is signed in to Google; `handler` is called at most once, later, on the
// UI thread; it is dropped uncalled when the state cannot be read.
void query_google_sign_in(std::function<void(bool signed_in)> handler);
// Opens the address in the program's own browser window, reusing a visible one that was opened
// this way; the failure's text goes under "The Google window didn't open".
Result<void> open_browser_window(std::string_view address);

// A one-shot request for the shared environment: it receives the environment (valid during
// the call; keep a reference of your own to hold it) or null when none could be made, and then
// reports the failure in its own words.
using EnvironmentRequest = std::function<void(wv2::ICoreWebView2Environment* environment)>;
// Answers at once when the environment exists, else once it has been made (or has failed).
void with_webview_environment(EnvironmentRequest request);

}  // namespace tessivo::win

#pragma once
// The one WebView2 environment of the process: its start, the requests that wait for it, and
// the controllers made from it for browser windows.

#include <windows.h>

#include "base/error.h"
#include "win/webview/webview2.h"

namespace tessivo::win {

// Starts creating the environment (at most one creation is under way). On an immediate
// failure every waiting request gets nothing and the text "WebView2 didn't start: ..." comes
// back.
Result<void> start_webview_environment();
// Asks the environment for a controller in the window; its completion goes to
// on_browser_controller_created for that window.
Result<void> create_browser_controller(wv2::ICoreWebView2Environment* environment, HWND window);
void on_environment_created(HRESULT result, wv2::ICoreWebView2Environment* environment);

}  // namespace tessivo::win

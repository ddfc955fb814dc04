#pragma once
// What a navigation in a browser window may do: links that leave Google and new windows open
// in the default browser, image searches switch to exact matches, the microphone is granted
// to a spoken question only, and a failed load is tried once more or reported.

#include <windows.h>

#include "win/webview/webview2.h"

namespace tessivo::win {

HRESULT on_navigation_starting(HWND window, wv2::ICoreWebView2NavigationStartingEventArgs* args);
HRESULT on_navigation_completed(HWND window, wv2::ICoreWebView2NavigationCompletedEventArgs* args);
HRESULT on_dom_content_loaded(HWND window, wv2::ICoreWebView2* web_view,
                              wv2::ICoreWebView2DOMContentLoadedEventArgs* args);
HRESULT on_permission_requested(HWND window, wv2::ICoreWebView2PermissionRequestedEventArgs* args);
HRESULT on_new_window_requested(wv2::ICoreWebView2NewWindowRequestedEventArgs* args);

}  // namespace tessivo::win

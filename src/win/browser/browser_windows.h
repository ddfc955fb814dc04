#pragma once
// The browser windows themselves: the window class "Tessivo.browser", creation and
// destruction, the controller's set-up, placement, captions and the window procedure.

#include <windows.h>

#include <string_view>

#include "base/error.h"
#include "win/browser/browser_state.h"

namespace tessivo::win {

inline constexpr wchar_t kBrowserWindowClass[] = L"Tessivo.browser";

// A browser window's own messages, with wParam and lParam 0.
enum BrowserMessage : UINT {
  kNavigatePending = WM_APP + 1,  // open the pending address
  kCloseIfHidden = WM_APP + 2,    // close the window when it is hidden and not the spare
};

// A new hidden window in the list, its controller requested (or following the environment);
// the failure's text otherwise, with no window left behind.
Result<HWND> create_browser_window(bool spare);
// Opens the address in the window now, or once its controller exists.
Result<void> navigate_browser_window(HWND window, std::string_view address);
Result<void> webview_navigate(wv2::ICoreWebView2Controller* controller, std::string_view address);
void bring_browser_to_front(HWND window);
// Shows the window beside the selection of the query it serves, past the other browser windows
// there; a window that serves none only comes to the front.
void place_browser_next_to_selection(HWND window);
// The caption becomes the text's words (cut to 80 characters) and " — Tessivo"; page titles no
// longer replace it. A text without words changes nothing.
void set_browser_title(HWND window, std::string_view text);
// The window's pending query fails with the error's text, or the notice "The Google window
// didn't open" is shown; then the window goes.
void fail_browser_window(HWND window, const Error& error);
// Closes the controller (before the window goes), destroys the window and its icons.
void destroy_browser_window(BrowserRecord record);

// The error notice titled "The Google window didn't open": a platform error's message alone.
void notify_google_window_failure(const Error& error);

void on_browser_controller_created(HWND window, HRESULT result,
                                   wv2::ICoreWebView2Controller* controller);
LRESULT CALLBACK browser_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tessivo::win

#pragma once
// Running a query in a browser window: the page's script, its reports, and the failures.

#include <windows.h>

#include <string_view>

#include "query/records.h"
#include "win/webview/webview2.h"

namespace tessivo::win {

// At the window's new document: starts the script of the window's request, or, with none,
// notes whether the empty AI Mode page has loaded (which makes a spare window fresh).
void run_pending_script(HWND window, wv2::ICoreWebView2* web_view);

// The web-message handler of every browser window.
HRESULT on_page_message(HWND window, wv2::ICoreWebView2WebMessageReceivedEventArgs* args);
// Ends a request taken from the window as failed, with the text.
void fail_query(HWND window, QueryRequest request, std::string_view text);
// Tells the user of a failed request; `owner` owns the clipboard for the picture.
void report_query_failure(QueryRequest request, std::string_view text, HWND owner);

}  // namespace tessivo::win

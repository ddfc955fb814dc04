#pragma once
// Running a query in a browser window: the page's script, its reports, and the failures, and
// what the editor reaches of it.

#include <windows.h>

#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/rect.h"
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

// Shows the query in a browser window of the program beside the selection (screen
// coordinates), or keeps the window hidden for an answer card; the error's text when no browser
// window can be made or navigated, the request being dropped then.
Result<void> open_query_in_browser(std::string_view address, QueryRequest request,
                                   std::optional<IntRect> selection);
// The window behind the answer card lets go of it; a hidden one goes, a shown one stays.
void release_card_window();
// The user let go of a spoken question: its page stops listening and sends. Nothing without one.
void stop_voice_question();
// The spoken question is cancelled: its page is told and a hidden window goes. Nothing without
// one; nothing is posted back to the editor.
void abort_voice_question();

}  // namespace tessivo::win

// TEMPORARY: running a query in a browser window and the answer card are not built yet. These
// stand in until they arrive, and record their calls: a page's reports are ignored, a failed
// request is dropped with the notice "The Google window didn't open", and there is no card to
// close.
#include <string>

#include "text/text.h"
#include "win/app/notices.h"
#include "win/browser/query_run.h"
#include "win/card/card.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {

HRESULT on_page_message(HWND, wv2::ICoreWebView2WebMessageReceivedEventArgs*) {
  record_stub_call("on_page_message()");
  return S_OK;
}

void fail_query(HWND, QueryRequest request, std::string_view text) {
  record_stub_call("fail_query(" + request.name + ", " + std::string(text) + ")");
  notify_error(translate("The Google window didn't open"), text);
}

void report_query_failure(QueryRequest request, std::string_view text, HWND) {
  record_stub_call("report_query_failure(" + request.name + ", " + std::string(text) + ")");
  notify_error(translate("The Google window didn't open"), text);
}

void close_card() { record_stub_call("close_card()"); }

}  // namespace tessivo::win

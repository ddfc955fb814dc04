// TEMPORARY: running a query in a browser window and the answer card are not built yet. These
// stand in until they arrive and record their calls: a page's reports are ignored, a failed
// request is dropped with the notice "The Google window didn't open", no browser window can
// show a query (what the program finds without WebView2), there is no card, and no spoken
// question's page to tell.
#include <string>

#include "text/text.h"
#include "win/app/notices.h"
#include "win/browser/query_run.h"
#include "win/card/card.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {
namespace {

std::string rect_text(const IntRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

}  // namespace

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

Result<void> open_query_in_browser(std::string_view address, QueryRequest request,
                                   std::optional<IntRect> selection) {
  record_stub_call("open_query_in_browser(" + std::string(address) + ", " + request.name + ", " +
                   (selection ? rect_text(*selection) : "none") + ")");
  return fail("The program's browser window isn't available.");
}

void card_create(const IntRect& selection) {
  record_stub_call("card_create(" + rect_text(selection) + ")");
}

void close_card() { record_stub_call("close_card()"); }

void stop_voice_question() { record_stub_call("stop_voice_question()"); }

void abort_voice_question() { record_stub_call("abort_voice_question()"); }

}  // namespace tessivo::win

// TEMPORARY: running a query in a browser window and the answer card are not built yet. These
// stand in until they arrive and record their calls: no browser window can be made (what the
// program finds without WebView2), there is no card, and no spoken question's page to tell.
#include <string>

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

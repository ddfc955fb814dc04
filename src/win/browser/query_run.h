#pragma once
// Running a query in a browser window, as the editor reaches it.

#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/rect.h"
#include "query/records.h"

namespace tessivo::win {

// Shows the query in a browser window of the program beside the selection (screen
// coordinates), or keeps the window hidden for an answer card; the error's text when no browser
// window can be made or navigated, the request being dropped then.
Result<void> open_query_in_browser(std::string_view address, QueryRequest request,
                                   std::optional<IntRect> selection);
// The user let go of a spoken question: its page stops listening and sends. Nothing without one.
void stop_voice_question();
// The spoken question is cancelled: its page is told and a hidden window goes. Nothing without
// one; nothing is posted back to the editor.
void abort_voice_question();

}  // namespace tessivo::win

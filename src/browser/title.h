#pragma once
// The caption of a browser window that shows a query: the query's words, cut to a length.

#include <optional>
#include <string>
#include <string_view>

namespace tessivo {

// The text's words joined by single blanks, cut after 80 characters (code points, never
// inside one) with "…" appended, and " — Tessivo" after it; nothing when no word remains.
std::optional<std::string> browser_caption(std::string_view text);

}  // namespace tessivo

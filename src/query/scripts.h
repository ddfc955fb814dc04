#pragma once
// The scripts the program runs in Google's pages: the AI Mode script, the image-search
// script and the sign-in strip. Each is built from its template in pages/google/ with its
// texts and, for the query scripts, the PNG as base64. The plain forms take their texts in
// the language current when they are called.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "query/page_texts.h"

namespace tessivo {

// Pastes the picture into AI Mode's question field, types `prompt` and sends the question;
// with `report_answer` it then reports the answer as it grows. Without a prompt the script
// listens: the page's speech recognition supplies the words.
std::string ai_mode_script(std::span<const uint8_t> png, std::optional<std::string_view> prompt,
                           bool report_answer, const AiModeTexts& texts);
std::string ai_mode_script(std::span<const uint8_t> png, std::optional<std::string_view> prompt,
                           bool report_answer);

// Uploads the picture, at most 1024 pixels on its longer side, as an image search.
std::string image_search_script(std::span<const uint8_t> png, const ImageSearchTexts& texts);
std::string image_search_script(std::span<const uint8_t> png);

// The strip that asks a user who is not signed in to Google to sign in, on AI Mode's and
// Lens' result pages; run at the creation of every document of a browser window.
std::string sign_in_bar_script(const SignInTexts& texts);
std::string sign_in_bar_script();

}  // namespace tessivo

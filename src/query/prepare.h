#pragma once
// A query's picture made into what carries it to Google, by the button's mode: the upload
// page for the default browser (ai), or an address and a script for the program's browser
// window (chat, answer, images, and the spoken question).

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "query/page_texts.h"
#include "query/records.h"
#include "settings/settings.h"

namespace tessivo {

// The texts of everything prepare_query can build.
struct QueryTexts {
  UploadTexts upload;
  AiModeTexts ai_mode;
  ImageSearchTexts image_search;
  static QueryTexts from(const TextLookup& lookup);
};

// The result of the button's mode for a picture already encoded as PNG; never Failed. The
// prompt goes in unchanged, an empty one too.
QueryResult prepare_query(const QueryButton& button, std::span<const uint8_t> png,
                          std::chrono::system_clock::time_point now, const QueryTexts& texts);
// Now, with the texts in the current language.
QueryResult prepare_query(const QueryButton& button, std::span<const uint8_t> png);

// The AI Mode address with the script in its listening form.
QueryResult prepare_voice_question(std::span<const uint8_t> png, const AiModeTexts& texts);

// The page that posts the picture and the prompt to Google Lens as soon as it opens, and
// only once: opened again it says so. hl is Google's code of the current language, st the
// milliseconds of `now` since 1970 (0 before).
std::string upload_page(std::string_view prompt, std::span<const uint8_t> png,
                        std::chrono::system_clock::time_point now, const UploadTexts& texts);
std::string upload_page(std::string_view prompt, std::span<const uint8_t> png);

// A line feed and <input type="hidden" name="…" value="…"> for each pair, escaped.
std::string hidden_inputs_html(std::span<const std::pair<std::string, std::string>> inputs);

// The plain Google page of the button's mode, opened when the picture did not go.
std::string fallback_query_url(const QueryButton& button);

// The work of the query threads, which post what these give: the picture encoded and
// prepared, or Failed with the encoder's text. They never throw: anything thrown on the
// way (memory for a huge picture) becomes Failed with its text.
QueryResult run_query_job(const QueryJob& job);
QueryResult run_voice_job(const VoiceQuestionJob& job);

// What `work` gives, or Failed with the text of what it threw.
QueryResult result_or_failure(const std::function<QueryResult()>& work);

}  // namespace tessivo

#include "query/prepare.h"

#include <exception>

#include "base/embedded.h"
#include "image/png.h"
#include "query/encoders.h"
#include "query/google.h"
#include "query/scripts.h"
#include "shell/address.h"
#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace {

int64_t milliseconds_since_1970(std::chrono::system_clock::time_point now) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

QueryResult prepared(const Image& picture,
                     const std::function<QueryResult(std::span<const uint8_t>)>& prepare) {
  return result_or_failure([&] {
    auto png = encode_png(picture);
    if (!png) return QueryResult{QueryResult::Failed{png.error().text()}};
    return prepare(*png);
  });
}

}  // namespace

QueryTexts QueryTexts::from(const TextLookup& lookup) {
  return {UploadTexts::from(lookup), AiModeTexts::from(lookup), ImageSearchTexts::from(lookup)};
}

QueryResult prepare_query(const QueryButton& button, std::span<const uint8_t> png,
                          std::chrono::system_clock::time_point now, const QueryTexts& texts) {
  using R = QueryResult;
  switch (button.mode) {
    case Mode::chat:
      return {R::Browser{std::string(kAiModeUrl),
                         ai_mode_script(png, button.prompt, false, texts.ai_mode)}};
    case Mode::answer:
      return {R::Browser{std::string(kAiModeUrl),
                         ai_mode_script(png, button.prompt, true, texts.ai_mode)}};
    case Mode::images:
      return {
          R::Browser{std::string(kImageSearchUrl), image_search_script(png, texts.image_search)}};
    case Mode::ai:
      break;
  }
  return {R::UploadPage{upload_page(button.prompt, png, now, texts.upload)}};
}

QueryResult prepare_query(const QueryButton& button, std::span<const uint8_t> png) {
  return prepare_query(button, png, std::chrono::system_clock::now(),
                       QueryTexts::from(current_translation));
}

QueryResult prepare_voice_question(std::span<const uint8_t> png, const AiModeTexts& texts) {
  return {QueryResult::Browser{std::string(kAiModeUrl),
                               ai_mode_script(png, std::nullopt, false, texts)}};
}

std::string upload_page(std::string_view prompt, std::span<const uint8_t> png,
                        std::chrono::system_clock::time_point now, const UploadTexts& texts) {
  const std::string hl(google_hl_code(current_language));
  const std::string action = std::string(kLensUploadUrl) + "?hl=" + hl +
                             "&st=" + std::to_string(milliseconds_since_1970(now));
  const std::pair<std::string, std::string> inputs[] = {{"q", std::string(prompt)}};
  return fill_markers(embedded::find("pages/upload.html").value_or(std::string_view{}),
                      {{"@@hl@@", hl},
                       {"@@sending@@", html_escape(texts.sending)},
                       {"@@action@@", html_escape(action)},
                       {"@@file_input@@", html_escape("encoded_image")},
                       {"@@inputs@@", hidden_inputs_html(inputs)},
                       {"@@sent_already@@", inline_script_string_literal(texts.sent_already)},
                       {"@@png@@", base64_encode(png)}});
}

std::string upload_page(std::string_view prompt, std::span<const uint8_t> png) {
  return upload_page(prompt, png, std::chrono::system_clock::now(),
                     UploadTexts::from(current_translation));
}

std::string hidden_inputs_html(std::span<const std::pair<std::string, std::string>> inputs) {
  std::string html;
  for (const auto& [name, value] : inputs) {
    html += "\n<input type=\"hidden\" name=\"" + html_escape(name) + "\" value=\"" +
            html_escape(value) + "\">";
  }
  return html;
}

std::string fallback_query_url(const QueryButton& button) {
  switch (button.mode) {
    case Mode::chat:
    case Mode::answer:
      return std::string(kAiModeUrl) + "?q=" + percent_encode(button.prompt);
    case Mode::images:
      return std::string(kImageSearchUrl);
    case Mode::ai:
      break;
  }
  return std::string(kAiSearchUrl) + "?udm=50&hl=" + std::string(google_hl_code(current_language)) +
         "&q=" + percent_encode(button.prompt);
}

QueryResult run_query_job(const QueryJob& job) {
  return prepared(job.picture,
                  [&](std::span<const uint8_t> png) { return prepare_query(job.button, png); });
}

QueryResult run_voice_job(const VoiceQuestionJob& job) {
  return prepared(job.picture, [](std::span<const uint8_t> png) {
    return prepare_voice_question(png, AiModeTexts::from(current_translation));
  });
}

QueryResult result_or_failure(const std::function<QueryResult()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    return {QueryResult::Failed{e.what()}};
  } catch (...) {
    return {QueryResult::Failed{"unknown exception"}};
  }
}

}  // namespace tessivo

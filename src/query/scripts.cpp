#include "query/scripts.h"

#include "base/embedded.h"
#include "query/encoders.h"
#include "query/google.h"
#include "text/fill.h"

namespace tessivo {
namespace {

std::string_view script_template(std::string_view path) {
  return embedded::find(path).value_or(std::string_view{});
}

}  // namespace

std::string ai_mode_script(std::span<const uint8_t> png, std::optional<std::string_view> prompt,
                           bool report_answer, const AiModeTexts& texts) {
  return fill_markers(script_template("pages/google/ai_mode.js"),
                      {{"@@shared@@", script_template("pages/google/shared.js")},
                       {"@@search_host@@", js_string_literal(kSearchHost)},
                       {"@@prompt@@", prompt ? js_string_literal(*prompt) : std::string("null")},
                       {"@@report_answer@@", report_answer ? "true" : "false"},
                       {"@@foreign_page@@", js_string_literal(texts.foreign_page)},
                       {"@@no_field@@", js_string_literal(texts.no_field)},
                       {"@@not_taken@@", js_string_literal(texts.not_taken)},
                       {"@@not_uploaded@@", js_string_literal(texts.not_uploaded)},
                       {"@@no_answer@@", js_string_literal(texts.no_answer)},
                       {"@@speech_failed@@", js_string_literal(texts.speech_failed)},
                       {"@@script_stopped@@", js_string_literal(texts.script_stopped)},
                       // base64 needs no escaping inside the template's quotes
                       {"@@png@@", base64_encode(png)}});
}

std::string ai_mode_script(std::span<const uint8_t> png, std::optional<std::string_view> prompt,
                           bool report_answer) {
  return ai_mode_script(png, prompt, report_answer, AiModeTexts::from(current_translation));
}

std::string image_search_script(std::span<const uint8_t> png, const ImageSearchTexts& texts) {
  return fill_markers(script_template("pages/google/image_search.js"),
                      {{"@@shared@@", script_template("pages/google/shared.js")},
                       {"@@search_host@@", js_string_literal(kSearchHost)},
                       {"@@image_search_host@@", js_string_literal(kImageSearchHost)},
                       {"@@upload_url@@", js_string_literal(kLensUploadUrl)},
                       {"@@foreign_page@@", js_string_literal(texts.foreign_page)},
                       {"@@script_stopped@@", js_string_literal(texts.script_stopped)},
                       {"@@png@@", base64_encode(png)}});
}

std::string image_search_script(std::span<const uint8_t> png) {
  return image_search_script(png, ImageSearchTexts::from(current_translation));
}

std::string sign_in_bar_script(const SignInTexts& texts) {
  const std::string login = "https://" + std::string(kAccountsHost) + "/ServiceLogin";
  return fill_markers(script_template("pages/google/sign_in_bar.js"),
                      {{"@@search_host@@", js_string_literal(kSearchHost)},
                       {"@@login_url@@", js_string_literal(login)},
                       {"@@why@@", js_string_literal(texts.why)},
                       {"@@signed_out@@", js_string_literal(texts.signed_out)},
                       {"@@sign_in@@", js_string_literal(texts.sign_in)},
                       {"@@hide@@", js_string_literal(texts.hide)}});
}

std::string sign_in_bar_script() {
  return sign_in_bar_script(SignInTexts::from(current_translation));
}

}  // namespace tessivo

#include "query/page_texts.h"

#include "text/text.h"

namespace tessivo {
namespace {

constexpr std::string_view kScriptStopped = english("The program's script stopped: ");

}  // namespace

std::string current_translation(std::string_view english) {
  return std::string(translate(english));
}

UploadTexts UploadTexts::from(const TextLookup& lookup) {
  return {lookup(english("Sending the screenshot to Google…")),
          lookup(english("The screenshot has been sent already."))};
}

AiModeTexts AiModeTexts::from(const TextLookup& lookup) {
  return {lookup(english("Google showed a page of its own instead of AI Mode, such as a check "
                         "that you're not a robot.")),
          lookup(english("AI Mode's question field didn't appear.")),
          lookup(english("AI Mode didn't take the screenshot.")),
          lookup(english("The screenshot never finished uploading to AI Mode.")),
          lookup(english("AI Mode's answer never came.")),
          lookup(english("Speech recognition didn't work: ")),
          lookup(kScriptStopped)};
}

ImageSearchTexts ImageSearchTexts::from(const TextLookup& lookup) {
  return {lookup(english("Google showed a page of its own instead of the image search, such as "
                         "a check that you're not a robot.")),
          lookup(kScriptStopped)};
}

SignInTexts SignInTexts::from(const TextLookup& lookup) {
  return {lookup(english("With a Google account, Google asks for a captcha less often, and AI "
                         "Mode keeps the history of conversations")),
          lookup(english("You're not signed in to Google")), lookup(english("Sign in")),
          lookup(english("Hide"))};
}

}  // namespace tessivo

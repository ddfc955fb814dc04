// The scripts as text: every marker filled, the texts and the picture where the templates
// want them. What they do is proven in Chromium by the page tests.
#include "query/scripts.h"

#include <gtest/gtest.h>

#include <string>

#include "../text/language_scope.h"
#include "query/encoders.h"
#include "text/text.h"

namespace tessivo {
namespace {

const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G', 1, 2, 3};
const TextLookup kMarked = [](std::string_view english) {
  return "\"<" + std::string(english) + ">\n";
};

bool holds(const std::string& script, const std::string& piece) {
  return script.find(piece) != std::string::npos;
}

TEST(Scripts, EveryMarkerIsFilledAndEveryTextGoesInAsALiteral) {
  const AiModeTexts ai = AiModeTexts::from(kMarked);
  const ImageSearchTexts images = ImageSearchTexts::from(kMarked);
  const SignInTexts sign_in = SignInTexts::from(kMarked);
  const struct {
    const char* name;
    std::string script;
    std::vector<std::string> texts;
  } scripts[] = {
      {"chat",
       ai_mode_script(kPng, "a \"b\"", false, ai),
       {ai.foreign_page, ai.no_field, ai.not_taken, ai.not_uploaded, ai.no_answer, ai.speech_failed,
        ai.script_stopped}},
      {"images", image_search_script(kPng, images), {images.foreign_page, images.script_stopped}},
      {"sign-in",
       sign_in_bar_script(sign_in),
       {sign_in.why, sign_in.signed_out, sign_in.sign_in, sign_in.hide}},
  };
  for (const auto& s : scripts) {
    EXPECT_EQ(s.script.find("@@"), std::string::npos) << s.name;
    for (const auto& text : s.texts) EXPECT_TRUE(holds(s.script, js_string_literal(text))) << text;
    EXPECT_NE(s.script.find("\"www.google.com\""), std::string::npos) << s.name;
  }
  EXPECT_TRUE(holds(scripts[0].script, "\"" + base64_encode(kPng) + "\""));
  EXPECT_TRUE(holds(scripts[1].script, "\"" + base64_encode(kPng) + "\""));
  EXPECT_TRUE(holds(scripts[1].script, "\"https://lens.google.com/v3/upload\""));
  EXPECT_TRUE(holds(scripts[2].script, "\"https://accounts.google.com/ServiceLogin\""));
}

TEST(Scripts, PromptAndAnswerFlagAndTheListeningForm) {
  const AiModeTexts texts = AiModeTexts::from(kMarked);
  const std::string typed = ai_mode_script(kPng, "say \"hi\"\n", true, texts);
  EXPECT_TRUE(holds(typed, "const prompt = \"say \\\"hi\\\"\\n\";"));
  EXPECT_TRUE(holds(typed, "const reportAnswer = true;"));
  const std::string listening = ai_mode_script(kPng, std::nullopt, false, texts);
  EXPECT_TRUE(holds(listening, "const prompt = null;"));
  EXPECT_TRUE(holds(listening, "const reportAnswer = false;"));
}

TEST(Scripts, PlainFormsTranslateWhenCalled) {
  test::LanguageScope scope(test::code("fr"));
  const std::string_view hide = translate("Hide");
  ASSERT_NE(hide, "Hide");
  EXPECT_TRUE(holds(sign_in_bar_script(), js_string_literal(hide)));
  const std::string_view stopped = translate("The program's script stopped: ");
  EXPECT_TRUE(holds(ai_mode_script(kPng, "x", false), js_string_literal(stopped)));
  EXPECT_TRUE(holds(image_search_script(kPng), js_string_literal(stopped)));
}

}  // namespace
}  // namespace tessivo

#include "query/prepare.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "../text/language_scope.h"
#include "image/png.h"
#include "query/encoders.h"
#include "query/google.h"
#include "query/scripts.h"

namespace tessivo {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;
using test::code;
using test::LanguageScope;

const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G', 0, 1, 2, 250};

QueryButton button(Mode mode, std::string prompt) {
  QueryButton b;
  b.name = "Ask";
  b.mode = mode;
  b.prompt = std::move(prompt);
  return b;
}

// Each text named after itself, so that a test sees which text went where.
const QueryTexts& marked_texts() {
  static const QueryTexts texts =
      QueryTexts::from([](std::string_view english) { return "<" + std::string(english) + ">"; });
  return texts;
}

const system_clock::time_point kNow{milliseconds(1700000000123)};

TEST(FallbackQueryUrl, EveryMode) {
  LanguageScope scope(code("he"));
  const struct {
    Mode mode;
    std::string prompt, url;
  } cases[] = {
      {Mode::chat, "", "https://www.google.com/ai?q="},
      {Mode::chat, "a & b", "https://www.google.com/ai?q=a%20%26%20b"},
      {Mode::answer, "é?", "https://www.google.com/ai?q=%C3%A9%3F"},
      {Mode::images, "ignored", "https://images.google.com/"},
      {Mode::ai, "a & b", "https://www.google.com/search?udm=50&hl=iw&q=a%20%26%20b"},
      {Mode::ai, "", "https://www.google.com/search?udm=50&hl=iw&q="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fallback_query_url(button(c.mode, c.prompt)), c.url) << c.prompt;
  }
}

TEST(HiddenInputsHtml, Cases) {
  EXPECT_EQ(hidden_inputs_html({}), "");
  const std::pair<std::string, std::string> inputs[] = {{"q", "a & b"}, {"n\"<", "\"x\" <y>"}};
  EXPECT_EQ(hidden_inputs_html(inputs),
            "\n<input type=\"hidden\" name=\"q\" value=\"a &amp; b\">"
            "\n<input type=\"hidden\" name=\"n&quot;&lt;\" value=\"&quot;x&quot; &lt;y&gt;\">");
  const std::pair<std::string, std::string> empty[] = {{"q", ""}};
  EXPECT_EQ(hidden_inputs_html(empty), "\n<input type=\"hidden\" name=\"q\" value=\"\">");
}

TEST(PrepareQuery, EveryModeGoesWhereItShould) {
  const QueryTexts& texts = marked_texts();
  const std::string prompt = "What is \"this\"?";
  using R = QueryResult;
  const struct {
    Mode mode;
    QueryResult expected;
  } cases[] = {
      {Mode::chat,
       {R::Browser{"https://www.google.com/ai",
                   ai_mode_script(kPng, prompt, false, texts.ai_mode)}}},
      {Mode::answer,
       {R::Browser{"https://www.google.com/ai",
                   ai_mode_script(kPng, prompt, true, texts.ai_mode)}}},
      {Mode::images,
       {R::Browser{"https://images.google.com/", image_search_script(kPng, texts.image_search)}}},
      {Mode::ai, {R::UploadPage{upload_page(prompt, kPng, kNow, texts.upload)}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prepare_query(button(c.mode, prompt), kPng, kNow, texts), c.expected)
        << enum_name(c.mode);
  }
  // The prompt goes in unchanged, an empty one too.
  EXPECT_EQ(
      prepare_query(button(Mode::chat, ""), kPng, kNow, texts),
      (R{R::Browser{"https://www.google.com/ai", ai_mode_script(kPng, "", false, texts.ai_mode)}}));
  EXPECT_NE(ai_mode_script(kPng, "", false, texts.ai_mode),
            ai_mode_script(kPng, std::nullopt, false, texts.ai_mode));
}

TEST(PrepareQuery, ThePlainFormTranslatesNow) {
  LanguageScope scope(code("de"));
  const auto result = prepare_query(button(Mode::images, ""), kPng);
  const auto& browser = std::get<QueryResult::Browser>(result.value);
  constexpr std::string_view english =
      "Google showed a page of its own instead of the image search, such as a check that you're "
      "not a robot.";
  const std::string_view german = translate(english);
  ASSERT_NE(german, english);
  EXPECT_NE(browser.script.find(js_string_literal(german)), std::string::npos);
}

TEST(UploadPage, TheFormCarriesLanguageTimePromptAndPicture) {
  LanguageScope scope(code("he"));
  const std::string html = upload_page("a & b", kPng, kNow, marked_texts().upload);
  const std::string pieces[] = {
      "<html lang=\"iw\">",
      "<p id=\"status\">&lt;Sending the screenshot to Google…&gt;</p>",
      "action=\"https://lens.google.com/v3/upload?hl=iw&amp;st=1700000000123\"",
      "<input type=\"file\" name=\"encoded_image\" hidden>"
      "\n<input type=\"hidden\" name=\"q\" value=\"a &amp; b\">\n</form>",
      "status.textContent = \"\\u003cThe screenshot has been sent already.>\";",
      "atob('" + base64_encode(kPng) + "')",
  };
  for (const auto& piece : pieces) {
    EXPECT_NE(html.find(piece), std::string::npos) << piece;
  }
  EXPECT_EQ(html.find("@@"), std::string::npos);
}

TEST(UploadPage, AnEmptyPromptStillSendsQAndAClockBefore1970GivesZero) {
  const std::string html =
      upload_page("", kPng, system_clock::time_point{milliseconds(-5000)}, marked_texts().upload);
  EXPECT_NE(html.find("upload?hl=en&amp;st=0\""), std::string::npos);
  EXPECT_NE(html.find("<input type=\"hidden\" name=\"q\" value=\"\">"), std::string::npos);
}

TEST(RunQueryJob, ThePictureGoesAsPngOrTheEncodersTextComesBack) {
  Image picture = Image::blank(3, 2);
  picture.pixels[0] = 200;
  const auto png = encode_png(picture);
  ASSERT_TRUE(png);
  const QueryJob job{picture, button(Mode::chat, "hi"), 7, 3};
  const auto result = run_query_job(job);
  const auto& browser = std::get<QueryResult::Browser>(result.value);
  EXPECT_EQ(browser.url, kAiModeUrl);
  EXPECT_NE(browser.script.find(base64_encode(*png)), std::string::npos);

  const auto voice = run_voice_job(VoiceQuestionJob{picture, 7, 4});
  EXPECT_EQ(voice, prepare_voice_question(*png, AiModeTexts::from(current_translation)));
  EXPECT_EQ(std::get<QueryResult::Browser>(voice.value).script,
            ai_mode_script(*png, std::nullopt, false));

  for (const Image& refused : {Image{}, Image{{1, 2, 3}, 4, 4}}) {
    const auto text = encode_png(refused);
    ASSERT_FALSE(text);
    const QueryResult failed{QueryResult::Failed{text.error().text()}};
    EXPECT_EQ(run_query_job(QueryJob{refused, button(Mode::ai, ""), 7, 5}), failed);
    EXPECT_EQ(run_voice_job(VoiceQuestionJob{refused, 7, 6}), failed);
  }
}

TEST(ResultOrFailure, WhatIsThrownBecomesFailedWithItsText) {
  using R = QueryResult;
  EXPECT_EQ(result_or_failure([]() -> R { throw std::bad_alloc(); }),
            (R{R::Failed{std::bad_alloc().what()}}));
  EXPECT_EQ(result_or_failure([]() -> R { throw std::length_error("too long"); }),
            (R{R::Failed{"too long"}}));
  EXPECT_EQ(result_or_failure([]() -> R { throw 5; }), (R{R::Failed{"unknown exception"}}));
  EXPECT_EQ(result_or_failure([] { return R{R::UploadPage{"x"}}; }), (R{R::UploadPage{"x"}}));
}

}  // namespace
}  // namespace tessivo

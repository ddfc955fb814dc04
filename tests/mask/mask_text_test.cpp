#include "mask/mask_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivo {
namespace {

OcrWord w(std::string text, IntRect rect = {}) { return {std::move(text), rect}; }

struct Expected {
  std::string text;
  std::vector<std::string> words;  // each word's bytes in the text, in order
  std::vector<uint64_t> lines;
};

struct JoinCase {
  const char* name;
  std::vector<OcrLine> lines;
  Expected expected;
};

class Join : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Join, BuildsTheTextAndItsWords) {
  const JoinCase& c = GetParam();
  const MaskText joined = join_ocr_words(c.lines);
  EXPECT_EQ(joined.text, c.expected.text);
  std::vector<std::string> words;
  std::vector<uint64_t> lines;
  for (const WordSpan& s : joined.words) {
    ASSERT_LE(s.start, s.end);
    ASSERT_LE(s.end, joined.text.size());
    words.push_back(joined.text.substr(s.start, s.end - s.start));
    lines.push_back(s.line);
  }
  EXPECT_EQ(words, c.expected.words);
  EXPECT_EQ(lines, c.expected.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Join,
    ::testing::Values(JoinCase{"no_lines", {}, {"", {}, {}}},
                      JoinCase{"one_line",
                               {{"hello world", {w("hello"), w("world")}}},
                               {"hello world", {"hello", "world"}, {0, 0}}},
                      JoinCase{"lines_joined_with_line_feeds",
                               {{"a b", {w("a"), w("b")}}, {"", {}}, {"c", {w("c")}}},
                               {"a b\n\nc", {"a", "b", "c"}, {0, 0, 2}}},
                      JoinCase{"missing_word_appended_to_its_line",
                               {{"pass word", {w("pass"), w("w0rd")}}, {"next", {w("next")}}},
                               {"pass word w0rd\nnext", {"pass", "w0rd", "next"}, {0, 0, 1}}},
                      JoinCase{"word_twice_left_to_right",
                               {{"ab x ab", {w("ab"), w("x"), w("ab")}}},
                               {"ab x ab", {"ab", "x", "ab"}, {0, 0, 0}}},
                      // The search goes on after the last word: a word found earlier in the line is
                      // not found again, so it is appended.
                      JoinCase{"search_moves_forward",
                               {{"a b", {w("b"), w("a")}}},
                               {"a b a", {"b", "a"}, {0, 0}}},
                      JoinCase{"appended_word_found_again_is_not_reused",
                               {{"x", {w("y"), w("y")}}},
                               {"x y y", {"y", "y"}, {0, 0}}},
                      // A word is not looked for in the next line.
                      JoinCase{"not_taken_from_the_next_line",
                               {{"one", {w("two")}}, {"two", {w("two")}}},
                               {"one two\ntwo", {"two", "two"}, {0, 1}}},
                      JoinCase{"non_ascii_words",
                               {{"пароль: секрет", {w("пароль:"), w("секрет")}}},
                               {"пароль: секрет", {"пароль:", "секрет"}, {0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Join, WordsKeepTheirRectanglesAndOffsets) {
  const std::vector<OcrLine> lines{{"ab cd", {w("ab", {1, 2, 3, 4}), w("cd", {5, 6, 7, 8})}},
                                   {"ef", {w("ef", {9, 10, 11, 12})}}};
  const MaskText joined = join_ocr_words(lines);
  const std::vector<WordSpan> expected{
      {0, 2, 1, 2, 3, 4, 0}, {3, 5, 5, 6, 7, 8, 0}, {6, 8, 9, 10, 11, 12, 1}};
  EXPECT_EQ(joined.words, expected);
}

TEST(Join, NeverMatchesHalfACharacterOfBrokenText) {
  // The word's bytes occur inside the euro sign; they must not be taken from there.
  const std::vector<OcrLine> lines{{"\xE2\x82\xAC", {w("\x82\xAC")}}};
  const MaskText joined = join_ocr_words(lines);
  EXPECT_EQ(joined.text, "\xE2\x82\xAC \x82\xAC");
  ASSERT_EQ(joined.words.size(), 1u);
  EXPECT_EQ(joined.words[0].start, 4u);
}

}  // namespace
}  // namespace tessivo

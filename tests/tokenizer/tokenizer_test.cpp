#include "tokenizer/tokenizer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tokenizer/normalization.h"
#include "tokenizer/pre_tokenizers.h"

namespace tessivo::tokenizer {
namespace {

using nlohmann::json;

// A byte-level document: every byte is a token (its id is the byte), then `extra` in order.
json byte_document(const std::vector<std::string>& extra, json merges) {
  json vocab = json::object();
  for (int b = 0; b < 256; ++b) vocab[std::string(byte_char(static_cast<unsigned char>(b)))] = b;
  for (const std::string& token : extra) vocab[token] = vocab.size();
  return {
      {"added_tokens", json::array()},
      {"normalizer", nullptr},
      {"pre_tokenizer", {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"use_regex", false}}},
      {"post_processor", nullptr},
      {"model",
       {{"type", "BPE"},
        {"vocab", vocab},
        {"merges", std::move(merges)},
        {"ignore_merges", false}}}};
}

struct Tokens {
  std::vector<std::uint32_t> ids;
  std::vector<std::pair<std::size_t, std::size_t>> offsets;
  bool operator==(const Tokens&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tokens& tokens) {
  for (std::size_t i = 0; i < tokens.ids.size(); ++i) {
    out << tokens.ids[i] << "[" << tokens.offsets[i].first << "," << tokens.offsets[i].second
        << ") ";
  }
  return out;
}

Tokens encode(const json& document, std::string_view text) {
  auto tokenizer = Tokenizer::from_json(document.dump());
  EXPECT_TRUE(tokenizer) << tokenizer.error().text();
  if (!tokenizer) return {};
  auto encoding = tokenizer->encode(text);
  EXPECT_TRUE(encoding) << encoding.error().text();
  if (!encoding) return {};
  Tokens out{encoding->ids, {}};
  for (const auto& range : encoding->offsets) out.offsets.emplace_back(range.start, range.end);
  return out;
}

TEST(Tokenizer, MergesAsStringsOrPairsAgree) {
  const std::vector<std::string> extra{"ab", "abc"};
  const Tokens expected{{257}, {{0, 3}}};
  EXPECT_EQ(encode(byte_document(extra, {"a b", "ab c"}), "abc"), expected);
  EXPECT_EQ(encode(byte_document(extra, json::array({{"a", "b"}, {"ab", "c"}})), "abc"), expected);
}

TEST(Tokenizer, LowestRankFirstAndLeftmostAmongEquals) {
  // "b c" outranks "a b", so "abc" is a + bc; "aaa" merges from the left.
  const json document = byte_document({"bc", "ab", "aa"}, {"b c", "a b", "a a"});
  EXPECT_EQ(encode(document, "abc"), (Tokens{{'a', 256}, {{0, 1}, {1, 3}}}));
  EXPECT_EQ(encode(document, "aaa"), (Tokens{{258, 'a'}, {{0, 2}, {2, 3}}}));
}

TEST(Tokenizer, IgnoreMergesTakesAWholeWordFromTheVocabulary) {
  // "xyz" is in the vocabulary but no merge makes it.
  json document = byte_document({"xy", "xyz"}, {"x y"});
  EXPECT_EQ(encode(document, "xyz"), (Tokens{{256, 'z'}, {{0, 2}, {2, 3}}}));
  document["model"]["ignore_merges"] = true;
  EXPECT_EQ(encode(document, "xyz"), (Tokens{{257}, {{0, 3}}}));
}

TEST(Tokenizer, ByteLevelTokensOfOneCharacterShareItsRange) {
  const Tokens tokens = encode(byte_document({}, json::array()), "a\xE2\x82\xAC");  // a€
  EXPECT_EQ(tokens, (Tokens{{'a', 0xE2, 0x82, 0xAC}, {{0, 1}, {1, 4}, {1, 4}, {1, 4}}}));
}

TEST(Tokenizer, AddedTokens) {
  struct Case {
    const char* name;
    json token;
    std::string text;
    Tokens expected;
  };
  const auto token = [](const char* content, bool single_word, bool lstrip, bool rstrip) {
    return json{{"id", 5000},       {"content", content}, {"single_word", single_word},
                {"lstrip", lstrip}, {"rstrip", rstrip},   {"normalized", false},
                {"special", true}};
  };
  const Case cases[] = {
      // An id the model lacks becomes the first one after the vocabulary, whatever the
      // document says.
      {"plain",
       token("<s>", false, false, false),
       "a<s>b",
       {{'a', 256, 'b'}, {{0, 1}, {1, 4}, {4, 5}}}},
      {"strips both sides",
       token("<s>", false, true, true),
       "a  <s> b",
       {{'a', 256, 'b'}, {{0, 1}, {1, 7}, {7, 8}}}},
      {"single word between blanks",
       token("ab", true, false, false),
       "-ab-",
       {{'-', 256, '-'}, {{0, 1}, {1, 3}, {3, 4}}}},
      {"single word inside a word",
       token("ab", true, false, false),
       "xab",
       {{'x', 'a', 'b'}, {{0, 1}, {1, 2}, {2, 3}}}},
      {"single word before a mark",
       token("ab", true, false, false),
       "ab\xCC\x81",
       {{'a', 'b', 0xCC, 0x81}, {{0, 1}, {1, 2}, {2, 4}, {2, 4}}}},
  };
  for (const Case& c : cases) {
    json document = byte_document({}, json::array());
    document["added_tokens"].push_back(c.token);
    EXPECT_EQ(encode(document, c.text), c.expected) << c.name;
  }
}

TEST(Tokenizer, LongestAddedTokenAtTheLeftmostPlace) {
  json document = byte_document({}, json::array());
  for (const char* content : {"ab", "abc", "bcd"}) {
    document["added_tokens"].push_back({{"id", 0}, {"content", content}, {"normalized", false}});
  }
  EXPECT_EQ(encode(document, "abcd"), (Tokens{{257, 'd'}, {{0, 3}, {3, 4}}}));
  EXPECT_EQ(encode(document, "xbcd"), (Tokens{{'x', 258}, {{0, 1}, {1, 4}}}));
}

TEST(Tokenizer, SplitBehaviours) {
  // "a-b--c" cut at the dashes: segments a, -, b, --, c (as the engine finds "-" twice).
  const std::vector<Segment> segments{{0, 1, false}, {1, 2, true}, {2, 3, false},
                                      {3, 4, true},  {4, 5, true}, {5, 6, false}};
  struct Case {
    SplitBehavior behavior;
    bool invert;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> kept;
  };
  const Case cases[] = {
      {SplitBehavior::Removed, false, {{0, 1}, {2, 3}, {5, 6}}},
      {SplitBehavior::Removed, true, {{1, 2}, {3, 4}, {4, 5}}},
      {SplitBehavior::Isolated, false, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}},
      {SplitBehavior::MergedWithPrevious, false, {{0, 2}, {2, 4}, {4, 5}, {5, 6}}},
      {SplitBehavior::MergedWithNext, false, {{0, 1}, {1, 3}, {3, 4}, {4, 6}}},
      {SplitBehavior::Contiguous, false, {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {5, 6}}},
      {SplitBehavior::MergedWithPrevious, true, {{0, 1}, {1, 3}, {3, 4}, {4, 6}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> kept;
    for (const Segment& s : split_segments(segments, c.behavior, c.invert)) {
      if (!s.match) kept.emplace_back(s.begin, s.end);
    }
    EXPECT_EQ(kept, c.kept) << static_cast<int>(c.behavior) << " invert " << c.invert;
  }
}

TEST(Tokenizer, SplitByAStringThenBytes) {
  json document = byte_document({"ab"}, {"a b"});
  document["pre_tokenizer"] = {
      {"type", "Sequence"},
      {"pretokenizers",
       json::array({{{"type", "Split"},
                     {"pattern", {{"String", "b"}}},
                     {"behavior", "Removed"},
                     {"invert", false}},
                    {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"use_regex", false}}})}};
  // The removed "b" leaves "a" and "a" apart: the merge never sees them together.
  EXPECT_EQ(encode(document, "aba"), (Tokens{{'a', 'a'}, {{0, 1}, {2, 3}}}));
}

TEST(Tokenizer, NfcOffsetsPointIntoTheTextAsGiven) {
  json document = byte_document({}, json::array());
  document["normalizer"] = {{"type", "NFC"}};
  struct Case {
    const char* text;
    Tokens expected;
  };
  const Case cases[] = {
      // e + acute composes to é: both its bytes stand for the "e"; the mark has no token.
      {"e\xCC\x81x", {{0xC3, 0xA9, 'x'}, {{0, 1}, {0, 1}, {3, 4}}}},
      // The Angstrom sign becomes Å and keeps its own three bytes.
      {"\xE2\x84\xAB", {{0xC3, 0x85}, {{0, 3}, {0, 3}}}},
      // Hangul jamo compose into one syllable.
      {"\xE1\x84\x80\xE1\x85\xA1", {{0xEA, 0xB0, 0x80}, {{0, 3}, {0, 3}, {0, 3}}}},
      // Nothing to change: offsets as they are.
      {"ab", {{'a', 'b'}, {{0, 1}, {1, 2}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(encode(document, c.text), c.expected) << c.text;
}

TEST(Tokenizer, TruncationKeepsTheDocumentsLength) {
  json document = byte_document({}, json::array());
  document["truncation"] = {
      {"max_length", 2}, {"strategy", "LongestFirst"}, {"direction", "Left"}, {"stride", 0}};
  EXPECT_EQ(encode(document, "abcd"), (Tokens{{'c', 'd'}, {{2, 3}, {3, 4}}}));
}

TEST(Tokenizer, PartsNotBuiltFailByName) {
  struct Case {
    const char* member;
    json part;
    const char* error;
  };
  const Case cases[] = {
      {"normalizer",
       {{"type", "Precompiled"}},
       "the tokenizer's normalizer \"Precompiled\" is not supported"},
      {"pre_tokenizer",
       {{"type", "UnicodeScripts"}},
       "the tokenizer's pre-tokenizer \"UnicodeScripts\" is not supported"},
      {"post_processor",
       {{"type", "Unknown"}},
       "the tokenizer's post-processor \"Unknown\" is not supported"},
      {"pre_tokenizer",
       {{"type", "Sequence"},
        {"pretokenizers", json::array({{{"type", "Punctuation"}}, {{"type", "Split2"}}})}},
       "the tokenizer's pre-tokenizer \"Split2\" is not supported"},
  };
  for (const Case& c : cases) {
    json document = byte_document({}, json::array());
    document[c.member] = c.part;
    auto tokenizer = Tokenizer::from_json(document.dump());
    ASSERT_FALSE(tokenizer) << c.error;
    EXPECT_EQ(tokenizer.error().text(), c.error);
  }
  json document = byte_document({}, json::array());
  document["model"] = {{"type", "Transducer"}, {"vocab", json::array()}};
  auto tokenizer = Tokenizer::from_json(document.dump());
  ASSERT_FALSE(tokenizer);
  EXPECT_EQ(tokenizer.error().text(), "the tokenizer's model \"Transducer\" is not supported");
}

TEST(Tokenizer, BrokenDocumentsFailWithTheirReason) {
  struct Case {
    std::string document;
    const char* starts_with;
  };
  const auto changed = [](auto change) {
    json document = byte_document({"ab"}, {"a b"});
    change(document);
    return document.dump();
  };
  const Case cases[] = {
      {"{\"model\": ", "the tokenizer's document is not JSON: "},
      {"[1, 2]", "the tokenizer's document is not a JSON object"},
      {"{}", "the tokenizer's document lacks \"model\""},
      {changed([](json& d) { d["model"].erase("vocab"); }),
       "the tokenizer's BPE model lacks \"vocab\""},
      {changed([](json& d) { d["model"]["vocab"]["x"] = "one"; }),
       "the tokenizer's BPE model gives \"x\" an id that is not a number"},
      {changed([](json& d) { d["model"]["merges"] = {"ab"}; }),
       "the tokenizer's BPE model has the merge \"ab\", which is not two tokens"},
      {changed([](json& d) { d["model"]["merges"] = {"a q\xC3\xA9"}; }),
       "the tokenizer's BPE model has a merge of \"q\xC3\xA9\", which is not in the vocabulary"},
      {changed([](json& d) { d["model"]["merges"] = json::array({json::array({"a"})}); }),
       "the tokenizer's BPE model has a merge that is neither"},
      {changed([](json& d) {
         d["pre_tokenizer"] = {{"type", "Split"}, {"behavior", "Isolated"}};
       }),
       "the tokenizer's Split pre-tokenizer lacks \"pattern\""},
      {changed([](json& d) {
         d["pre_tokenizer"] = {
             {"type", "Split"}, {"pattern", {{"Regex", "(a"}}}, {"behavior", "Isolated"}};
       }),
       "the tokenizer's pre-tokenizer pattern: missing closing parenthesis"},
      {changed([](json& d) {
         d["pre_tokenizer"] = {
             {"type", "Split"}, {"pattern", {{"String", "a"}}}, {"behavior", "Sideways"}};
       }),
       "the tokenizer's Split behavior \"Sideways\" is not supported"},
      {changed([](json& d) {
         d["normalizer"] = {{"kind", "NFC"}};
       }),
       "the tokenizer's normalizer lacks \"type\""},
      {changed([](json& d) {
         d["added_tokens"] = {{{"id", 1}}};
       }),
       "the tokenizer's added token lacks \"content\""},
  };
  for (const Case& c : cases) {
    auto tokenizer = Tokenizer::from_json(c.document);
    ASSERT_FALSE(tokenizer) << c.starts_with;
    EXPECT_TRUE(tokenizer.error().text().starts_with(c.starts_with)) << tokenizer.error().text();
  }
}

TEST(Tokenizer, TextsThatCannotBeEncoded) {
  auto tokenizer = Tokenizer::from_json(byte_document({}, json::array()).dump());
  ASSERT_TRUE(tokenizer);
  const auto broken = tokenizer->encode("a\xC3");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().text(), "the text to tokenize is not UTF-8");
  const auto empty = tokenizer->encode("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->ids.empty());

  // A character outside a character-level vocabulary is the unknown token, which must exist.
  json document = byte_document({}, json::array());
  document["pre_tokenizer"] = nullptr;
  document["model"]["unk_token"] = "<unk>";
  auto missing = Tokenizer::from_json(document.dump());
  ASSERT_TRUE(missing);
  const auto failed = missing->encode("\xE2\x82\xAC");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(),
            "the tokenizer's unknown token \"<unk>\" is not in the vocabulary");
}

TEST(Normalization, FormsOfKnownStrings) {
  struct Case {
    const char* text;
    NormalForm form;
    const char* expected;
  };
  const Case cases[] = {
      {"e\xCC\x81", NormalForm::Nfc, "\xC3\xA9"},
      {"\xC3\xA9", NormalForm::Nfd, "e\xCC\x81"},
      {"a\xCC\x81\xCC\xA3", NormalForm::Nfc, "\xE1\xBA\xA1\xCC\x81"},  // reordered, then composed
      {"\xEF\xAC\x81", NormalForm::Nfkc, "fi"},
      {"\xEF\xAC\x81", NormalForm::Nfc, "\xEF\xAC\x81"},
      {"\xEA\xB0\x81", NormalForm::Nfd, "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"},
      {"\xE0\xA5\x98", NormalForm::Nfc, "\xE0\xA4\x95\xE0\xA4\xBC"},  // excluded from composition
  };
  for (const Case& c : cases) EXPECT_EQ(normalize(c.text, c.form), c.expected) << c.text;
}

}  // namespace
}  // namespace tessivo::tokenizer

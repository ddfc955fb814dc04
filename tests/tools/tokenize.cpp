// Encodes texts with a tokenizer.json document: `tokenize DOCUMENT` reads a JSON array of
// texts on standard input and prints a JSON array with one item per text,
// {"ids": [...], "offsets": [[start, end], ...]} in bytes, or {"error": text}. A document
// that does not load prints its error on standard error and ends with exit code 1.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/text_tool.h"
#include "tokenizer/tokenizer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tokenize DOCUMENT < texts.json\n");
    return 2;
  }
  auto tokenizer = tessivo::tokenizer::Tokenizer::from_file(argv[1]);
  if (!tokenizer) {
    std::fprintf(stderr, "%s\n", tokenizer.error().text().c_str());
    return 1;
  }
  return tessivo::test::answer_texts([&](const std::string& text) -> nlohmann::json {
    auto encoding = tokenizer->encode(text);
    if (!encoding) return {{"error", encoding.error().text()}};
    nlohmann::json offsets = nlohmann::json::array();
    for (const auto& range : encoding->offsets) offsets.push_back({range.start, range.end});
    return {{"ids", encoding->ids}, {"offsets", std::move(offsets)}};
  });
}

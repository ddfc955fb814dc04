// Encodes texts with a tokenizer.json document: `tokenize DOCUMENT` reads a JSON array of
// texts on standard input and prints a JSON array with one item per text,
// {"ids": [...], "offsets": [[start, end], ...]} in bytes, or {"error": text}. A document
// that does not load prints its error on standard error and ends with exit code 1.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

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
  const std::string input((std::istreambuf_iterator<char>(std::cin)),
                          std::istreambuf_iterator<char>());
  const auto texts = nlohmann::json::parse(input, nullptr, false);
  if (!texts.is_array()) {
    std::fprintf(stderr, "standard input is not a JSON array\n");
    return 2;
  }
  nlohmann::json out = nlohmann::json::array();
  for (const auto& text : texts) {
    if (!text.is_string()) {
      out.push_back({{"error", "not a text"}});
      continue;
    }
    auto encoding = tokenizer->encode(text.get<std::string>());
    if (!encoding) {
      out.push_back({{"error", encoding.error().text()}});
      continue;
    }
    nlohmann::json offsets = nlohmann::json::array();
    for (const auto& range : encoding->offsets) offsets.push_back({range.start, range.end});
    out.push_back({{"ids", encoding->ids}, {"offsets", std::move(offsets)}});
  }
  std::cout << out.dump() << "\n";
  return 0;
}

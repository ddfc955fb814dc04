#pragma once
// The host tools' shared loop: a JSON array of texts on standard input, and on standard
// output a JSON array with one answer per text ({"error": "not a text"} for an item that is
// not a string).

#include <cstdio>
#include <functional>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace tessivo::test {

// The tool's exit code: 0, or 2 when standard input is not a JSON array.
inline int answer_texts(const std::function<nlohmann::json(const std::string&)>& answer) {
  const std::string input((std::istreambuf_iterator<char>(std::cin)),
                          std::istreambuf_iterator<char>());
  const auto texts = nlohmann::json::parse(input, nullptr, false);
  if (!texts.is_array()) {
    std::fprintf(stderr, "standard input is not a JSON array\n");
    return 2;
  }
  nlohmann::json out = nlohmann::json::array();
  for (const auto& text : texts) {
    out.push_back(text.is_string() ? answer(text.get<std::string>())
                                   : nlohmann::json{{"error", "not a text"}});
  }
  std::cout << out.dump() << "\n";
  return 0;
}

}  // namespace tessivo::test

// The privacy model end to end on the host: `privacy_spans RUNTIME_LIBRARY MODEL_FOLDER`
// loads the folder's model_q4.onnx and tokenizer.json with the library, reads a JSON array
// of texts on standard input and prints a JSON array with one item per text: a list of
// [start, end, kind] (kind as its number) or {"error": text}. A model that does not load
// prints its error on standard error and ends with exit code 1.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/host_runtime_library.h"
#include "../support/text_tool.h"
#include "privacy/privacy_model.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: privacy_spans RUNTIME_LIBRARY MODEL_FOLDER < texts.json\n");
    return 2;
  }
  tessivo::OnnxRuntime runtime(tessivo::test::open_host_runtime_library);
  auto model = tessivo::load_privacy_model(runtime, argv[1], argv[2]);
  if (!model) {
    std::fprintf(stderr, "%s\n", model.error().text().c_str());
    return 1;
  }
  return tessivo::test::answer_texts([&](const std::string& text) -> nlohmann::json {
    auto spans = tessivo::run_privacy_model(**model, text);
    if (!spans) return {{"error", spans.error().text()}};
    nlohmann::json list = nlohmann::json::array();
    for (const auto& span : *spans) {
      list.push_back({span.start, span.end, static_cast<int>(span.kind)});
    }
    return list;
  });
}

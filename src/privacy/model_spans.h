#pragma once
// What the privacy model answers for one searched text: its findings, the reason it failed, or
// that it is not downloaded yet.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mask/private_span.h"

namespace tessivo {

struct ModelSpans {
  struct Spans {
    std::vector<PrivateSpan> spans;  // in token order, byte ranges of the searched text
  };
  struct Failed {
    std::string text;
  };
  struct NotDownloaded {};
  std::variant<Spans, Failed, NotDownloaded> value;
};

// The model's findings in the text. It may take seconds (loading the model) and wait while
// another run uses it. Any thread but the UI thread.
ModelSpans privacy_model_spans(std::string_view text);

}  // namespace tessivo

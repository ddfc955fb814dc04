// TEMPORARY: stands in for the privacy model until it is built; the model is never downloaded
// until then, so every run searches with the rules alone.
#include "privacy/model_spans.h"

namespace tessivo {

ModelSpans privacy_model_spans(std::string_view) { return {ModelSpans::NotDownloaded{}}; }

}  // namespace tessivo

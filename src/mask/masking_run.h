#pragma once
// One masking run between the recognised text and the rectangles to cover: every reading
// searched by the rules and the privacy model, the findings turned into padded and merged
// rectangles, and the run's plain-text report; then the move into the editor's coordinates.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/rect.h"
#include "ocr/ocr_types.h"
#include "privacy/model_spans.h"

namespace tessivo {

// The privacy model as the run asks it: privacy_model_spans in the program, a script in tests.
using PrivacyModelCall = std::function<ModelSpans(std::string_view text)>;

struct MaskFindings {
  std::vector<IntRect> rects;  // in pixels of the recognised picture, none overlapping
  // The recognised text and the text of every finding. It holds private data: it goes into
  // the kept files only, never onto a stream or into a log.
  std::string report;
};

// The main reading, then the English one when there is one, each searched by the rules and then
// by the model.
MaskFindings find_private_rects(const OcrReadings& readings, const PrivacyModelCall& model);

// Picture pixels into the editor's coordinates, where the picture's (0, 0) lies at the
// selection's top-left corner; each rectangle is clamped to the selection, none dropped or
// reordered.
std::vector<IntRect> move_into_selection(std::span<const IntRect> rects, const IntRect& selection);

}  // namespace tessivo

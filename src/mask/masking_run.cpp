#include "mask/masking_run.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <variant>

#include "geometry/scale.h"
#include "mask/mask_rects.h"
#include "mask/mask_text.h"
#include "mask/rules.h"

namespace tessivo {
namespace {

// The bytes of the span; a span reaching past the text (a model's mistake) is cut at its end.
std::string_view span_text(std::string_view text, const PrivateSpan& span) {
  const uint64_t start = std::min<uint64_t>(span.start, text.size());
  const uint64_t end = std::clamp<uint64_t>(span.end, start, text.size());
  return text.substr(start, end - start);
}

void append_findings(std::string& report, std::string_view source, std::string_view text,
                     std::span<const PrivateSpan> spans) {
  for (const PrivateSpan& span : spans) {
    report += "  ";
    report += source;
    report += ": ";
    report += private_kind_label(span.kind);
    report += ' ';
    report += span_text(text, span);
    report += '\n';
  }
}

std::string two_decimals(float seconds) {
  char buffer[48];
  const int n = std::snprintf(buffer, sizeof buffer, "%.2f", double{seconds});
  return std::string(buffer, n > 0 ? std::min<std::size_t>(std::size_t(n), sizeof buffer - 1) : 0);
}

// Asks the model and reports its answer; the spans it found, if any.
std::vector<PrivateSpan> ask_model(std::string& report, std::string_view text,
                                   const PrivacyModelCall& model) {
  const auto asked = std::chrono::steady_clock::now();
  ModelSpans answer = model(text);
  const std::chrono::duration<float> took = std::chrono::steady_clock::now() - asked;
  if (std::holds_alternative<ModelSpans::NotDownloaded>(answer.value)) {
    report += "  the model isn't downloaded\n";
    return {};
  }
  if (const auto* failed = std::get_if<ModelSpans::Failed>(&answer.value)) {
    report += "  the model failed: " + failed->text + "\n";
    return {};
  }
  auto& spans = std::get<ModelSpans::Spans>(answer.value).spans;
  append_findings(report, "model", text, spans);
  report += "  the model took " + two_decimals(took.count()) + " s\n";
  return std::move(spans);
}

}  // namespace

MaskFindings find_private_rects(const OcrReadings& readings, const PrivacyModelCall& model) {
  std::vector<const std::vector<OcrLine>*> read{&readings.main};
  if (readings.latin) read.push_back(&*readings.latin);

  MaskFindings findings;
  std::vector<MaskRect> boxes;
  for (std::size_t n = 0; n < read.size(); ++n) {
    const MaskText text = join_ocr_words(*read[n]);
    findings.report += "Reading " + std::to_string(n + 1) + ":\n" + text.text + "\n";
    std::vector<PrivateSpan> spans = find_private_spans(text.text);
    append_findings(findings.report, "rules", text.text, spans);
    const std::vector<PrivateSpan> found = ask_model(findings.report, text.text, model);
    spans.insert(spans.end(), found.begin(), found.end());
    const std::vector<MaskRect> covered = span_word_boxes(text, spans);
    boxes.insert(boxes.end(), covered.begin(), covered.end());
  }
  const std::vector<MaskRect> merged = merge_mask_rects(boxes);
  findings.rects.reserve(merged.size());
  for (const MaskRect& r : merged) findings.rects.push_back({r.left, r.top, r.right, r.bottom});
  return findings;
}

std::vector<IntRect> move_into_selection(std::span<const IntRect> rects, const IntRect& selection) {
  std::vector<IntRect> moved;
  moved.reserve(rects.size());
  const int64_t x = selection.left, y = selection.top;
  for (const IntRect& r : rects) {
    moved.push_back({saturate_i32(std::max(x + r.left, x)), saturate_i32(std::max(y + r.top, y)),
                     saturate_i32(std::min<int64_t>(x + r.right, selection.right)),
                     saturate_i32(std::min<int64_t>(y + r.bottom, selection.bottom))});
  }
  return moved;
}

}  // namespace tessivo

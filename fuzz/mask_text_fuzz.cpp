// Arbitrary lines and words through the mask text and rectangles: every word span lies in
// the text on character boundaries and holds the word's bytes, and the merged rectangles
// never overlap.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf.h"
#include "mask/mask_rects.h"
#include "mask/mask_text.h"
#include "mask/rules.h"

namespace {

using namespace tessivo;

std::vector<OcrLine> read_lines(FuzzedDataProvider& in) {
  std::vector<OcrLine> lines(in.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (OcrLine& line : lines) {
    line.text = in.ConsumeRandomLengthString(200);
    line.words.resize(in.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (OcrWord& word : line.words) {
      // Mostly pieces of the line, as recognition gives them; sometimes anything.
      if (in.ConsumeBool() && !line.text.empty()) {
        const auto at = in.ConsumeIntegralInRange<std::size_t>(0, line.text.size() - 1);
        const auto length = in.ConsumeIntegralInRange<std::size_t>(0, line.text.size() - at);
        word.text = line.text.substr(at, length);
      } else {
        word.text = in.ConsumeRandomLengthString(20);
      }
      word.rect = {in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(),
                   in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()};
    }
  }
  return lines;
}

bool overlap(const MaskRect& a, const MaskRect& b) {
  return int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left) > 0 &&
         int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top) > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::vector<OcrLine> lines = read_lines(in);
  const MaskText joined = join_ocr_words(lines);
  std::size_t index = 0;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    for (const OcrWord& word : lines[j].words) {
      if (index >= joined.words.size()) std::abort();
      const WordSpan& s = joined.words[index++];
      if (s.line != j || s.start > s.end || s.end > joined.text.size()) std::abort();
      if (joined.text.compare(s.start, s.end - s.start, word.text) != 0) std::abort();
      if (!is_char_boundary(joined.text, s.start) || !is_char_boundary(joined.text, s.end)) {
        std::abort();
      }
    }
  }
  if (index != joined.words.size()) std::abort();
  const std::vector<PrivateSpan> spans = find_private_spans(joined.text);
  for (const PrivateSpan& s : spans) {
    if (s.end > joined.text.size() || !is_char_boundary(joined.text, s.start) ||
        !is_char_boundary(joined.text, s.end)) {
      std::abort();
    }
  }
  // Whatever was found, and a span over everything, so that rectangles always arise.
  std::vector<PrivateSpan> all = spans;
  all.push_back({0, joined.text.size(), PrivateKind::Secret});
  const std::vector<MaskRect> boxes = span_word_boxes(joined, all);
  const std::vector<MaskRect> merged = merge_mask_rects(boxes);
  for (std::size_t i = 0; i < merged.size(); ++i) {
    for (std::size_t k = i + 1; k < merged.size(); ++k) {
      if (overlap(merged[i], merged[k])) std::abort();
    }
  }
  return 0;
}

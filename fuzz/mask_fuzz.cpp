// Arbitrary bytes through the masking rules: no crash, and every span lies inside the text,
// on character boundaries, sorted by start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf.h"
#include "mask/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto spans = tessivo::find_private_spans(text);
  uint64_t previous_start = 0;
  for (const tessivo::PrivateSpan& s : spans) {
    if (s.start > s.end || s.end > text.size()) std::abort();
    if (!tessivo::is_char_boundary(text, s.start) || !tessivo::is_char_boundary(text, s.end)) {
      std::abort();
    }
    if (s.start < previous_start) std::abort();
    if (static_cast<uint8_t>(s.kind) > static_cast<uint8_t>(tessivo::PrivateKind::IpAddress)) {
      std::abort();
    }
    previous_start = s.start;
  }
  return 0;
}

// Arbitrary bytes as a tokenizer.json document: no crash, and a document that loads encodes
// a few texts into tokens that lie inside each text, on character boundaries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf.h"
#include "tokenizer/tokenizer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view texts[] = {"", "abc", "a  b\r\n\tc",
                                      "Gr\xC3\xBC\xC3\x9F"
                                      "e e\xCC\x81",
                                      "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD 12345 <|endoftext|>"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  auto tokenizer = tessivo::tokenizer::Tokenizer::from_json(document);
  if (!tokenizer) {
    check(!tokenizer.error().text().empty());
    return 0;
  }
  for (const std::string_view text : texts) {
    auto encoding = tokenizer->encode(text);
    if (!encoding) continue;
    check(encoding->ids.size() == encoding->offsets.size());
    for (const auto& range : encoding->offsets) {
      check(range.start <= range.end && range.end <= text.size());
      check(tessivo::is_char_boundary(text, range.start) &&
            tessivo::is_char_boundary(text, range.end));
    }
  }
  return 0;
}

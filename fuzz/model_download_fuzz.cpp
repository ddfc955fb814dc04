// What the download hosts send: a ZIP member's local header and data, and the Location of a
// redirect. No crash, a member never longer than allowed, and a redirect never off https.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "http/http.h"
#include "models/model_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The first bytes choose the member's compressed length and the size it may inflate to.
  const std::uint64_t length = data[0] | (std::uint64_t{data[1]} << 8);
  const std::uint64_t allowed = data[2] | (std::uint64_t{data[3]} << 8);
  const std::span<const std::uint8_t> buffer(data + 4, size - 4);
  if (const auto member = tessivo::read_zip_member(buffer, length, allowed)) {
    const bool stored = buffer.size() >= 10 && buffer[8] == 0 && buffer[9] == 0;
    if (stored ? member->size() != length : member->size() > allowed) std::abort();
  }

  const std::string_view location(reinterpret_cast<const char*>(data), size);
  if (const auto target = tessivo::redirect_target("https://hub.example/a/b?c", location)) {
    const std::string lower(target->substr(0, 8));
    std::string folded;
    for (char c : lower) folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    if (folded != "https://") std::abort();
  }
  return 0;
}

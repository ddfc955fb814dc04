// Arbitrary bytes as a minisign signature document of a fixed message by a fixed key (the
// seeds are real signatures by that key): no crash, no read past the input, and nothing but
// the seed's own exact signature lines verifies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/signature.h"

namespace {
constexpr std::string_view kKey = "RWSoFwfsXUKDEunvAMDQZR5SIDwgLwx6CCdUq/o1akHv4AwBaPF0uiPz";
constexpr std::string_view kMessage = R"({"name": "Tessivo", "version": "0.3.0"})";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  const bool valid = tessivo::verify_signature(
      {reinterpret_cast<const uint8_t*>(kMessage.data()), kMessage.size()}, document, kKey);
  // A valid document must hold the seed's signature line and its trusted comment.
  if (valid && document.find("RUSoFwfsXUKDErOSTPu32N5qXuz3EQWFUjqz6sjQEKFplUYqLl2pcWkf/DZZChtN4eI"
                             "ZUinMq/mUx8e2NOKQ88a1LXg+VCdiSw4=") == std::string_view::npos) {
    std::abort();
  }
  return 0;
}

// Arbitrary bytes as an update manifest: no crash, and whatever is offered obeys the rules
// (newer version, https address, size in range, 64 lower-case hex digits).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessivo;
  constexpr Version current{0, 2, 8};
  const auto result = parse_manifest({data, size}, current);
  if (result && *result) {
    const AvailableUpdate& update = **result;
    if (!(update.version > current) || !update.url.starts_with("https://") || update.size < 1 ||
        update.size > kMaxInstallerSize || update.sha256.size() != 64) {
      std::abort();
    }
    for (const char c : update.sha256) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
    }
  }
  // The same bytes as a version text: what parses writes back the same.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto version = parse_version(text); version && version_text(*version) != text) {
    std::abort();
  }
  return 0;
}

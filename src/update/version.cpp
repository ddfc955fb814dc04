#include "update/version.h"

namespace tessivo {

static_assert(parse_version(TESSIVO_VERSION).has_value(), "TESSIVO_VERSION is not a version");

std::string version_text(const Version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

Version current_version() {
  static constexpr Version version = *parse_version(TESSIVO_VERSION);
  return version;
}

}  // namespace tessivo

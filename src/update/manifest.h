#pragma once
// The update site's description of the newest release, read down to the one installer this
// program can use.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "update/version.h"

namespace tessivo {

inline constexpr std::string_view kPlatform = "windows-x64";
inline constexpr std::uint64_t kMaxInstallerSize = 209715200;  // 200 MiB

struct AvailableUpdate {
  Version version;
  std::string url;
  std::string sha256;  // 64 lower-case hexadecimal digits
  std::uint64_t size = 0;

  bool operator==(const AvailableUpdate&) const = default;
};

// Every way a manifest can be damaged is reported alike.
struct ManifestDamaged {
  bool operator==(const ManifestDamaged&) const = default;
};

// The update the manifest offers, nothing when its version is not newer than `current`, or
// ManifestDamaged. The document is {"name", "version", "files": {platform: {"url", "sha256",
// "size"}}} (each object may also be an array of its three values in that order); unknown
// keys are ignored and a key given twice anywhere is damage.
std::expected<std::optional<AvailableUpdate>, ManifestDamaged> parse_manifest(
    std::span<const std::uint8_t> manifest, const Version& current);

}  // namespace tessivo

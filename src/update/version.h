#pragma once
// Release versions: three numbers compared in order, written "major.minor.patch".

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessivo {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;

  auto operator<=>(const Version&) const = default;
};

// Exactly three pieces of ASCII digits joined by ".", without leading zeros (a lone "0" is
// fine), each fitting 64 bits; anything else is not a version.
constexpr std::optional<Version> parse_version(std::string_view text) {
  std::uint64_t parts[3] = {};
  std::size_t index = 0;
  std::size_t pos = 0;
  for (;;) {
    if (index == 3) return std::nullopt;
    const std::size_t dot = text.find('.', pos);
    const std::string_view piece =
        text.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    if (piece.empty() || (piece.size() > 1 && piece[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : piece) {
      if (c < '0' || c > '9') return std::nullopt;
      const auto digit = static_cast<std::uint64_t>(c - '0');
      if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    parts[index++] = value;
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  if (index != 3) return std::nullopt;
  return Version{parts[0], parts[1], parts[2]};
}

std::string version_text(const Version& version);

// The version of this build (TESSIVO_VERSION).
Version current_version();

}  // namespace tessivo

#include "update/manifest.h"

#include <array>
#include <nlohmann/json.hpp>

#include "base/json_text.h"

namespace tessivo {
namespace {

using nlohmann::json;

std::optional<json> parse_strict(std::span<const std::uint8_t> bytes) {
  auto document = parse_json_strict(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!document) return std::nullopt;
  return std::move(*document);
}

// The three named fields of an object, or the three values of an array, in order. Each must
// have the given kind.
template <std::size_t N>
std::optional<std::array<const json*, N>> fields(const json& value,
                                                 const std::array<const char*, N>& names,
                                                 const std::array<json::value_t, N>& kinds) {
  std::array<const json*, N> out{};
  if (value.is_array()) {
    if (value.size() != N) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) out[i] = &value[i];
  } else if (value.is_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      const auto found = value.find(names[i]);
      if (found == value.end()) return std::nullopt;
      out[i] = &*found;
    }
  } else {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (out[i]->type() != kinds[i]) return std::nullopt;
  }
  return out;
}

struct FileEntry {
  std::string url;
  std::string sha256;
  std::uint64_t size;
};

std::optional<FileEntry> read_file_entry(const json& value) {
  const auto f =
      fields<3>(value, {"url", "sha256", "size"},
                {json::value_t::string, json::value_t::string, json::value_t::number_unsigned});
  if (!f) return std::nullopt;
  return FileEntry{(*f)[0]->get<std::string>(), (*f)[1]->get<std::string>(),
                   (*f)[2]->get<std::uint64_t>()};
}

bool is_hex_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace

std::expected<std::optional<AvailableUpdate>, ManifestDamaged> parse_manifest(
    std::span<const std::uint8_t> manifest, const Version& current) {
  const std::unexpected damaged{ManifestDamaged{}};
  const auto document = parse_strict(manifest);
  if (!document) return damaged;
  const auto top = fields<3>(*document, {"name", "version", "files"},
                             {json::value_t::string, json::value_t::string, json::value_t::object});
  if (!top) return damaged;
  // Every platform's entry must be well formed, though only ours is used.
  std::optional<FileEntry> ours;
  for (const auto& [platform, entry] : (*top)[2]->items()) {
    auto file = read_file_entry(entry);
    if (!file) return damaged;
    if (platform == kPlatform) ours = std::move(file);
  }
  if ((*top)[0]->get_ref<const std::string&>() != "Tessivo") return damaged;
  const auto version = parse_version((*top)[1]->get_ref<const std::string&>());
  if (!version) return damaged;
  if (*version <= current) return std::optional<AvailableUpdate>();
  if (!ours) return damaged;
  if (!ours->url.starts_with("https://")) return damaged;  // so also longer than 7 bytes
  if (ours->size < 1 || ours->size > kMaxInstallerSize) return damaged;
  if (!is_hex_digest(ours->sha256)) return damaged;
  for (char& c : ours->sha256) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return AvailableUpdate{*version, std::move(ours->url), std::move(ours->sha256), ours->size};
}

}  // namespace tessivo

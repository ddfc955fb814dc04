#include "update/signature.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "update/sha256.h"

namespace tessivo {
namespace {

constexpr std::size_t kIdBytes = 8;
constexpr std::size_t kKeyBytes = 2 + kIdBytes + crypto_sign_PUBLICKEYBYTES;  // 42
constexpr std::size_t kSignatureBytes = 2 + kIdBytes + crypto_sign_BYTES;     // 74
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool is_base64_text(std::string_view text) {
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/' || c == '=';
    if (!ok) return false;
  }
  return true;
}

// The whole text must be base64 of exactly N bytes. libsodium 1.0.18 decodes every byte
// above 0x7F as "/", so the alphabet is checked first.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> decode_exact(std::string_view text) {
  if (!is_base64_text(text)) return std::nullopt;
  std::array<std::uint8_t, N> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != N) {
    return std::nullopt;
  }
  return bytes;
}

// The four lines of a signature document; a carriage return before a line feed is dropped,
// and only empty lines may follow the fourth.
std::optional<std::array<std::string_view, 4>> split_lines(std::string_view text) {
  std::array<std::string_view, 4> lines;
  for (auto& line : lines) {
    const std::size_t feed = text.find('\n');
    line = text.substr(0, feed);
    text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  for (const char c : text) {
    if (c != '\n' && c != '\r') return std::nullopt;
  }
  return lines;
}

}  // namespace

bool verify_signature(std::span<const std::uint8_t> message, std::string_view signature,
                      std::string_view public_key) {
  ensure_sodium();
  const auto key = decode_exact<kKeyBytes>(public_key);
  if (!key || (*key)[0] != 'E' || (*key)[1] != 'd') return false;
  const auto lines = split_lines(signature);
  if (!lines || !(*lines)[0].starts_with(kUntrustedPrefix) ||
      !(*lines)[2].starts_with(kTrustedPrefix)) {
    return false;
  }
  const auto sig = decode_exact<kSignatureBytes>((*lines)[1]);
  const auto global = decode_exact<crypto_sign_BYTES>((*lines)[3]);
  if (!sig || !global) return false;
  if (std::memcmp(sig->data() + 2, key->data() + 2, kIdBytes) != 0) return false;
  // "Ed" signs the raw file (the legacy kind); only the pre-hashed "ED" is accepted.
  if ((*sig)[0] != 'E' || (*sig)[1] != 'D') return false;

  const std::uint8_t* pk = key->data() + 2 + kIdBytes;
  const std::uint8_t* ed = sig->data() + 2 + kIdBytes;
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
  if (crypto_sign_verify_detached(ed, digest.data(), digest.size(), pk) != 0) return false;

  const std::string_view trusted = (*lines)[2].substr(kTrustedPrefix.size());
  std::vector<std::uint8_t> signed_part(ed, ed + crypto_sign_BYTES);
  signed_part.insert(signed_part.end(), trusted.begin(), trusted.end());
  return crypto_sign_verify_detached(global->data(), signed_part.data(), signed_part.size(),
                                     pk) == 0;
}

}  // namespace tessivo

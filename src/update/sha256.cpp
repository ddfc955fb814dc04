#include "update/sha256.h"

#include <array>

namespace tessivo {

void ensure_sodium() {
  // sodium_init is safe to call from several threads and more than once.
  static const int ready = sodium_init();
  (void)ready;
}

Sha256::Sha256() {
  ensure_sodium();
  crypto_hash_sha256_init(&state_);
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
  crypto_hash_sha256_update(&state_, bytes.data(), bytes.size());
}

void hex_lower(std::span<const std::uint8_t> bytes, std::string& out) {
  static constexpr char digits[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
  }
}

std::string sha256_hex(crypto_hash_sha256_state& state) {
  std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  std::string text;
  hex_lower(digest, text);
  return text;
}

}  // namespace tessivo

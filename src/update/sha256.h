#pragma once
// SHA-256 digests written as lower-case hexadecimal, on libsodium's streaming state.

#include <sodium.h>

#include <cstdint>
#include <span>
#include <string>

namespace tessivo {

// A fresh SHA-256 state that absorbs bytes in pieces.
class Sha256 {
 public:
  Sha256();
  void update(std::span<const std::uint8_t> bytes);
  crypto_hash_sha256_state& state() { return state_; }

 private:
  crypto_hash_sha256_state state_;
};

// Appends each byte as two lower-case hexadecimal digits, the high one first.
void hex_lower(std::span<const std::uint8_t> bytes, std::string& out);

// Finishes the digest of everything the state absorbed: 64 lower-case hexadecimal digits.
// The state is used up.
std::string sha256_hex(crypto_hash_sha256_state& state);
inline std::string sha256_hex(Sha256& sha) { return sha256_hex(sha.state()); }

// libsodium picks its fastest implementations once; every user here calls this first.
void ensure_sodium();

}  // namespace tessivo

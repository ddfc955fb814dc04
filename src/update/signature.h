#pragma once
// minisign signatures: only the pre-hashed kind ("ED": Ed25519 over the BLAKE2b-512 digest of
// the file) with a valid global signature over its trusted comment is accepted.

#include <cstdint>
#include <span>
#include <string_view>

namespace tessivo {

// `public_key` is the key's base64 line (56 characters); `signature` the whole ".minisig"
// document. False for anything that is not a valid signature of `message` by that key.
bool verify_signature(std::span<const std::uint8_t> message, std::string_view signature,
                      std::string_view public_key);

}  // namespace tessivo

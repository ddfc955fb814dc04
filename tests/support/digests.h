#pragma once
// Text as bytes, and its SHA-256 digest as the program writes it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "update/sha256.h"

namespace tessivo::test {

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string sha_of(std::string_view bytes) {
  Sha256 sha;
  sha.update(as_bytes(bytes));
  return sha256_hex(sha);
}

}  // namespace tessivo::test

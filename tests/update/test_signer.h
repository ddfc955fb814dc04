#pragma once
// A minisign key pair made with libsodium, for tests that need many signed manifests without
// a host tool (the verifier itself is checked against Debian's minisign on the host).

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "update/sha256.h"

namespace tessivo::test {

class TestSigner {
 public:
  TestSigner() {
    ensure_sodium();
    crypto_sign_keypair(public_.data(), secret_.data());
    randombytes_buf(id_.data(), id_.size());
  }

  // The public key's base64 line.
  std::string public_key() const { return base64("Ed", public_); }

  // A pre-hashed ("ED") signature document of `message`.
  std::string sign(std::string_view message, std::string_view trusted = "timestamp:0") const {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const std::uint8_t*>(message.data()), message.size(),
                       nullptr, 0);
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(), secret_.data());
    std::vector<std::uint8_t> global_input(signature.begin(), signature.end());
    global_input.insert(global_input.end(), trusted.begin(), trusted.end());
    std::array<std::uint8_t, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, global_input.data(), global_input.size(),
                         secret_.data());
    return "untrusted comment: signature from a test key\n" + base64("ED", signature) +
           "\ntrusted comment: " + std::string(trusted) + "\n" + base64("", global) + "\n";
  }

 private:
  template <std::size_t N>
  std::string base64(std::string_view algorithm, const std::array<std::uint8_t, N>& bytes) const {
    std::vector<std::uint8_t> raw(algorithm.begin(), algorithm.end());
    if (!algorithm.empty()) raw.insert(raw.end(), id_.begin(), id_.end());
    raw.insert(raw.end(), bytes.begin(), bytes.end());
    std::string text(sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), raw.data(), raw.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
  }

  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_{};
  std::array<std::uint8_t, 8> id_{};
};

}  // namespace tessivo::test

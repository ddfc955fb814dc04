// A fixed minisign signature (made once with Debian's minisign; the fuzzer's seed), checked
// on both targets.
#include "update/signature.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivo {
namespace {

constexpr std::string_view kKey = "RWSoFwfsXUKDEunvAMDQZR5SIDwgLwx6CCdUq/o1akHv4AwBaPF0uiPz";
constexpr std::string_view kMessage = R"({"name": "Tessivo", "version": "0.3.0"})";
const std::string kSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUSoFwfsXUKDErOSTPu32N5qXuz3EQWFUjqz6sjQEKFplUYqLl2pcWkf/DZZChtN4eIZUinMq/"
    "mUx8e2NOKQ88a1LXg+VCdiSw4=\n"
    "trusted comment: fuzz seed\n"
    "HVi+gKBLPXNJiI2v+53dVAEENUGtEP6V2z45SBbx3raAC03Yp6a1KNCQqq0MQ9MTK7DNrZw1M0gkiZ1AIA0vDw==\n";

bool verify(const std::string& signature, std::string_view key = kKey) {
  return verify_signature({reinterpret_cast<const std::uint8_t*>(kMessage.data()), kMessage.size()},
                          signature, key);
}

TEST(Signature, AcceptsTheSignatureByItsKey) { EXPECT_TRUE(verify(kSignature)); }

TEST(Signature, RefusesBytesAboveAsciiThatALaxDecoderReadsAsSlash) {
  // libsodium 1.0.18 decodes any byte above 0x7F as "/": the same bits, another text.
  std::string signature = kSignature;
  signature[signature.find("Mq/") + 2] = '\xB8';
  EXPECT_FALSE(verify(signature));
  std::string key(kKey);
  key[key.find('/')] = '\x80';
  EXPECT_FALSE(verify(kSignature, key));
}

}  // namespace
}  // namespace tessivo

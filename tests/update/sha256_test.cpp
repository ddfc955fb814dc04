#include "update/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessivo {
namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha256, GivesTheKnownDigestsInLowerCaseHex) {
  Sha256 empty;
  EXPECT_EQ(sha256_hex(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 abc;
  abc.update(bytes("abc"));
  EXPECT_EQ(sha256_hex(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, AbsorbsPiecesLikeTheWhole) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text.push_back(static_cast<char>(i * 7));
  Sha256 whole;
  whole.update(bytes(text));
  Sha256 pieces;
  for (std::size_t at = 0; at < text.size(); at += 65536) {
    pieces.update(bytes(std::string_view(text).substr(at, 65536)));
  }
  EXPECT_EQ(sha256_hex(pieces), sha256_hex(whole));
}

TEST(Sha256, HexLowerAppendsTwoDigitsPerByte) {
  std::string out = "x";
  const std::uint8_t data[] = {0x00, 0x0F, 0xA0, 0xFF};
  hex_lower(data, out);
  EXPECT_EQ(out, "x000fa0ff");
}

}  // namespace
}  // namespace tessivo

// Every library the program links works as built for this target (on Windows: the MinGW
// builds made by scripts/setup).
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <pcre2.h>
#include <sodium.h>
#include <zlib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

TEST(Dependencies, Pcre2MatchesUnicodeClassesWithJit) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const char* pattern = "\\b\\w+\\b";
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                 PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  ASSERT_NE(re, nullptr);
  uint32_t jit = 0;
  pcre2_config(PCRE2_CONFIG_JIT, &jit);
  ASSERT_EQ(jit, 1u);
  ASSERT_EQ(pcre2_jit_compile(re, PCRE2_JIT_COMPLETE), 0);
  const std::string subject = "  \xC3\xA9t\xC3\xA9!";  // "  été!"
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  const int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             0, md, nullptr);
  ASSERT_EQ(rc, 1);
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  EXPECT_EQ(ov[0], 2u);
  EXPECT_EQ(ov[1], 7u);
  pcre2_match_data_free(md);
  pcre2_code_free(re);
}

TEST(Dependencies, SodiumHashesAndVerifies) {
  ASSERT_GE(sodium_init(), 0);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>("abc"), 3);
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  EXPECT_STREQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  unsigned char sig[crypto_sign_BYTES];
  const unsigned char msg[] = "message";
  crypto_sign_detached(sig, nullptr, msg, sizeof msg, sk);
  EXPECT_EQ(crypto_sign_verify_detached(sig, msg, sizeof msg, pk), 0);
  sig[0] ^= 1;
  EXPECT_NE(crypto_sign_verify_detached(sig, msg, sizeof msg, pk), 0);
}

TEST(Dependencies, ZlibAndLibdeflateRoundTrip) {
  std::vector<unsigned char> data(100000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>((i * 7) % 251);
  EXPECT_EQ(crc32(0, data.data(), static_cast<uInt>(data.size())),
            libdeflate_crc32(0, data.data(), data.size()));
  uLongf packed_size = compressBound(data.size());
  std::vector<unsigned char> packed(packed_size);
  ASSERT_EQ(compress2(packed.data(), &packed_size, data.data(), data.size(), 1), Z_OK);
  std::vector<unsigned char> back(data.size());
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::size_t got = 0;
  EXPECT_EQ(libdeflate_zlib_decompress(d, packed.data(), packed_size, back.data(), back.size(), &got),
            LIBDEFLATE_SUCCESS);
  libdeflate_free_decompressor(d);
  EXPECT_EQ(got, data.size());
  EXPECT_EQ(back, data);
}

TEST(Dependencies, JsonSortsMembersByName) {
  const auto doc = nlohmann::json::parse(R"({"type":"init","b":[1,2.5,"x"],"a":null})");
  EXPECT_EQ(doc.dump(), R"({"a":null,"b":[1,2.5,"x"],"type":"init"})");
}

}  // namespace

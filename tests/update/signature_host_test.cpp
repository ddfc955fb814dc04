// minisign signatures made by Debian's own minisign, checked by the program's verifier.
#include "update/signature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/test_support.h"

namespace tessivo {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::fresh_dir();
    write_file(dir_ / "latest.json", R"({"name": "Tessivo", "version": "9.9.9"})");
    key_a_ = make_key("a");
    key_b_ = make_key("b");
  }

  static void run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
  }

  // A new unencrypted key pair; returns the public key's base64 line.
  std::string make_key(const std::string& name) {
    run("minisign -G -W -p '" + (dir_ / (name + ".pub")).string() + "' -s '" +
        (dir_ / (name + ".key")).string() + "'");
    const std::string pub = read_file(dir_ / (name + ".pub"));
    const std::size_t line = pub.find('\n') + 1;
    return pub.substr(line, pub.find('\n', line) - line);
  }

  // The signature document of latest.json by key `name`, with extra minisign options.
  std::string sign(const std::string& name, const std::string& options = "") {
    const fs::path out = dir_ / ("sig-" + name + std::to_string(++count_));
    run("minisign -S " + options + " -s '" + (dir_ / (name + ".key")).string() + "' -m '" +
        (dir_ / "latest.json").string() + "' -x '" + out.string() + "'");
    return read_file(out);
  }

  bool verify(const std::string& signature, const std::string& key) {
    const std::string message = read_file(dir_ / "latest.json");
    return verify_signature({reinterpret_cast<const std::uint8_t*>(message.data()), message.size()},
                            signature, key);
  }

  fs::path dir_;
  std::string key_a_;
  std::string key_b_;
  int count_ = 0;
};

TEST_F(MinisignTest, AcceptsAPreHashedSignatureByTheKey) {
  ASSERT_EQ(key_a_.size(), 56u);
  const std::string signature = sign("a", "-t 'release 9.9.9'");
  EXPECT_TRUE(verify(signature, key_a_));
  // The same document with Windows line ends.
  std::string crlf;
  for (const char c : signature) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_TRUE(verify(crlf, key_a_));
}

TEST_F(MinisignTest, RefusesTheLegacyKind) {
  const std::string legacy = sign("a", "-l");
  ASSERT_EQ(legacy.substr(legacy.find('\n') + 1, 2), "RW");  // "Ed" in base64
  EXPECT_FALSE(verify(legacy, key_a_));
}

TEST_F(MinisignTest, RefusesAnotherKey) {
  const std::string by_b = sign("b");
  EXPECT_FALSE(verify(by_b, key_a_));
  // B's signature presented with a key that has B's identifier but A's Ed25519 bytes.
  const std::string a_bytes_b_id = key_b_.substr(0, 12) + key_a_.substr(12);
  ASSERT_NE(a_bytes_b_id, key_b_);
  EXPECT_FALSE(verify(by_b, a_bytes_b_id));
  EXPECT_TRUE(verify(by_b, key_b_));
}

TEST_F(MinisignTest, RefusesAlteredParts) {
  const std::string signature = sign("a", "-t 'version 9.9.9'");
  std::string comment = signature;
  comment.replace(comment.find("9.9.9"), 5, "9.9.8");
  EXPECT_FALSE(verify(comment, key_a_));

  std::string global = signature;
  const std::size_t last = global.rfind('\n', global.size() - 2) + 1;
  global[last] = global[last] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(verify(global, key_a_));

  write_file(dir_ / "latest.json", R"({"name": "Tessivo", "version": "9.9.8"})");
  EXPECT_FALSE(verify(signature, key_a_));
}

TEST_F(MinisignTest, RefusesDocumentsThatAreNotSignatures) {
  const std::string signature = sign("a");
  const std::size_t second = signature.find('\n') + 1;
  const struct {
    const char* what;
    std::string text;
    std::string key;
  } cases[] = {
      {"empty", "", key_a_},
      {"no untrusted comment line", signature.substr(second), key_a_},
      {"wrong comment prefix", "comment: x\n" + signature.substr(second), key_a_},
      {"text after the signature", signature + "more\n", key_a_},
      {"the whole .pub file as key", signature, read_file(dir_ / "a.pub")},
      {"a key with a blank", signature, key_a_ + " "},
      {"an empty key", signature, ""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(verify(c.text, c.key)) << c.what;
  }
}

}  // namespace
}  // namespace tessivo

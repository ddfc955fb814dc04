#pragma once
// A tokenizer read from a tokenizer.json document: it turns a UTF-8 text into token ids
// and, for every token, the byte range of the text it stands for. Special tokens are never
// added; the document's added tokens are still matched in the text.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "mask/pattern.h"

namespace tessivo::tokenizer {

struct Encoding {
  std::vector<std::uint32_t> ids;
  // Byte ranges of the encoded text, end exclusive, one per id; always on character
  // boundaries. Tokens of one character that the model splits share its whole range.
  std::vector<ByteRange> offsets;
};

class Pipeline;

// Safe to share between threads once made: encoding changes nothing in it.
class Tokenizer {
 public:
  // Fails with a text that says what is wrong with the document, or which of its parts this
  // tokenizer does not build ("the tokenizer's pre-tokenizer \"Metaspace\" is not supported").
  static Result<Tokenizer> from_json(std::string_view document);
  static Result<Tokenizer> from_file(const std::filesystem::path& file);

  Tokenizer(Tokenizer&&) noexcept;
  Tokenizer& operator=(Tokenizer&&) noexcept;
  ~Tokenizer();

  // Fails on a text that is not UTF-8 and where the document's model cannot encode.
  Result<Encoding> encode(std::string_view text) const;

 private:
  explicit Tokenizer(std::unique_ptr<Pipeline> pipeline);
  std::unique_ptr<Pipeline> pipeline_;
};

}  // namespace tessivo::tokenizer

#include "tokenizer/tokenizer.h"

#include <fstream>
#include <iterator>

#include "app/settings_files.h"
#include "base/utf.h"
#include "base/white_space.h"
#include "tokenizer/added_tokens.h"
#include "tokenizer/bpe.h"
#include "tokenizer/document.h"
#include "tokenizer/normalizers.h"
#include "tokenizer/pre_tokenizers.h"
#include "tokenizer/unigram.h"
#include "tokenizer/word_models.h"
#include "tokenizer/work.h"

namespace tessivo::tokenizer {
namespace {

struct Emitted {
  std::uint32_t id;
  ByteRange range;
  bool added;
};

// Post-processors that move offsets off the blanks at the ends of tokens.
struct OffsetTrim {
  bool add_prefix_space = false;
};

struct Truncation {
  std::size_t max_length = 0;
  bool from_left = false;
};

ByteRange token_range(const Work& work, std::size_t begin, std::size_t end) {
  if (begin < end) return work.original(begin, end);
  const std::size_t start = work.origin(std::min(begin, work.text().size() - 1)).start;
  return {start, start};
}

Result<void> read_post_processor(const json& part, std::vector<OffsetTrim>& trims) {
  auto type = part_type(part, "post-processor");
  if (!type) return std::unexpected(type.error());
  if (*type == "Sequence") {
    const json* list = member(part, "processors");
    if (!list || !list->is_array())
      return malformed("Sequence post-processor", "lacks \"processors\"");
    for (const json& item : *list) {
      if (auto r = read_post_processor(item, trims); !r) return r;
    }
    return {};
  }
  // Without special tokens these only ever move offsets, or do nothing at all.
  if (*type == "TemplateProcessing" || *type == "BertProcessing") return {};
  if (*type == "ByteLevel" || *type == "RobertaProcessing") {
    auto trim = bool_member(part, "trim_offsets", true, "post-processor");
    if (!trim) return std::unexpected(trim.error());
    auto prefix = bool_member(part, "add_prefix_space", true, "post-processor");
    if (!prefix) return std::unexpected(prefix.error());
    if (*trim) trims.push_back({*prefix});
    return {};
  }
  return unsupported("post-processor", *type);
}

Result<std::optional<Truncation>> read_truncation(const json* part) {
  if (!part) return std::nullopt;
  if (!part->is_object()) return malformed("truncation", "is not an object");
  const json* max = member(*part, "max_length");
  if (!max || !max->is_number_unsigned()) return malformed("truncation", "lacks \"max_length\"");
  Truncation out;
  out.max_length = max->get<std::size_t>();
  if (const json* direction = member(*part, "direction")) {
    if (*direction == "Left") {
      out.from_left = true;
    } else if (*direction != "Right") {
      return unsupported("truncation direction", direction->is_string()
                                                     ? direction->get<std::string>()
                                                     : direction->dump());
    }
  }
  if (const json* strategy = member(*part, "strategy")) {
    if (*strategy == "OnlySecond") return unsupported("truncation strategy", "OnlySecond");
    if (*strategy != "LongestFirst" && *strategy != "OnlyFirst") {
      return unsupported("truncation strategy",
                         strategy->is_string() ? strategy->get<std::string>() : strategy->dump());
    }
  }
  return out;
}

bool at_least_chars_before(std::string_view text, std::size_t pos, std::size_t count) {
  for (; count > 0; --count) {
    if (pos == 0) return false;
    pos = char_start(text, pos - 1);
  }
  return true;
}

bool blank_token_char(char32_t c) { return c == U'\u0120' || is_white_space(c); }

// The counts are of characters, as the offsets of the original library are.
void trim_offsets(std::string_view text, std::vector<Emitted>& tokens,
                  const std::vector<std::string_view>& texts, const OffsetTrim& trim) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::vector<char32_t> chars;
    for (std::size_t pos = 0; pos < texts[i].size();)
      chars.push_back(next_code_point(texts[i], pos));
    std::size_t leading = 0, trailing = 0;
    while (leading < chars.size() && blank_token_char(chars[leading])) ++leading;
    while (trailing < chars.size() && blank_token_char(chars[chars.size() - 1 - trailing]))
      ++trailing;
    ByteRange& range = tokens[i].range;
    if (leading > 0) {
      const bool first = i == 0 || range.start == 0;
      if (first && trim.add_prefix_space && leading == 1) leading = 0;
      for (std::size_t k = 0; k < leading && range.start < range.end; ++k) {
        range.start = char_end(text, range.start);
      }
      range.start = std::min(range.start, range.end);
    }
    if (trailing > 0 && at_least_chars_before(text, range.end, trailing)) {
      for (std::size_t k = 0; k < trailing && range.end > range.start; ++k) {
        range.end = char_start(text, range.end - 1);
      }
    }
  }
}

}  // namespace

class Pipeline {
 public:
  Normalizers normalizers;
  PreTokenizers pre_tokenizers;
  std::unique_ptr<Model> model;
  AddedTokens added;
  std::vector<OffsetTrim> trims;
  std::optional<Truncation> truncation;

  Result<Encoding> encode(std::string_view text) const;

 private:
  Result<void> encode_part(std::string_view text, const Piece& part, std::vector<Emitted>& out,
                           Scratch& scratch, ModelScratch& model_scratch) const;
};

Result<void> Pipeline::encode_part(std::string_view text, const Piece& part,
                                   std::vector<Emitted>& out, Scratch& scratch,
                                   ModelScratch& model_scratch) const {
  Work work(text.substr(part.begin, part.end - part.begin), part.begin);
  normalizers.apply(work);
  if (work.text().empty()) return {};
  std::vector<Piece> pieces{{0, static_cast<std::uint32_t>(work.text().size()), no_token}};
  if (added.has_normalized()) added.split(work, pieces, true, scratch.matcher);
  pre_tokenizers.apply(work, pieces, scratch);
  std::vector<ModelToken> tokens;
  const std::string_view normalized = work.text();
  for (const Piece& piece : pieces) {
    if (!piece.is_text()) {
      out.push_back({piece.token, token_range(work, piece.begin, piece.end), true});
      continue;
    }
    tokens.clear();
    auto done = model->tokenize(normalized.substr(piece.begin, piece.end - piece.begin), tokens,
                                model_scratch);
    if (!done) return done;
    for (const ModelToken& token : tokens) {
      out.push_back(
          {token.id, token_range(work, piece.begin + token.begin, piece.begin + token.end), false});
    }
  }
  return {};
}

Result<Encoding> Pipeline::encode(std::string_view text) const {
  if (!is_utf8(text)) return fail("the text to tokenize is not UTF-8");
  if (text.size() >= UINT32_MAX / 4) return fail("the text to tokenize is too long");
  Scratch scratch;
  ModelScratch model_scratch;
  std::vector<Emitted> emitted;
  Work whole(text, 0);
  std::vector<Piece> parts{{0, static_cast<std::uint32_t>(text.size()), no_token}};
  added.split(whole, parts, false, scratch.matcher);
  for (const Piece& part : parts) {
    if (!part.is_text()) {
      emitted.push_back({part.token, {part.begin, part.end}, true});
      continue;
    }
    if (auto r = encode_part(text, part, emitted, scratch, model_scratch); !r)
      return std::unexpected(r.error());
  }
  if (!trims.empty()) {
    std::vector<std::string_view> texts;
    texts.reserve(emitted.size());
    for (const Emitted& token : emitted) {
      const AddedToken* added_token = token.added ? added.find(token.id) : nullptr;
      texts.push_back(added_token ? std::string_view(added_token->content)
                                  : model->token_text(token.id));
    }
    for (const OffsetTrim& trim : trims) trim_offsets(text, emitted, texts, trim);
  }
  if (truncation && emitted.size() > truncation->max_length) {
    const std::size_t cut = emitted.size() - truncation->max_length;
    if (truncation->from_left) {
      emitted.erase(emitted.begin(), emitted.begin() + static_cast<std::ptrdiff_t>(cut));
    } else {
      emitted.resize(truncation->max_length);
    }
  }
  Encoding encoding;
  encoding.ids.reserve(emitted.size());
  encoding.offsets.reserve(emitted.size());
  for (const Emitted& token : emitted) {
    encoding.ids.push_back(token.id);
    encoding.offsets.push_back(token.range);
  }
  return encoding;
}

Tokenizer::Tokenizer(std::unique_ptr<Pipeline> pipeline) : pipeline_(std::move(pipeline)) {}
Tokenizer::Tokenizer(Tokenizer&&) noexcept = default;
Tokenizer& Tokenizer::operator=(Tokenizer&&) noexcept = default;
Tokenizer::~Tokenizer() = default;

Result<Encoding> Tokenizer::encode(std::string_view text) const { return pipeline_->encode(text); }

Result<Tokenizer> Tokenizer::from_json(std::string_view document) {
  ModelLists lists;
  auto parsed = parse_document(document, lists);
  if (!parsed) return std::unexpected(parsed.error());
  const json& root = *parsed;
  if (!root.is_object()) return fail("the tokenizer's document is not a JSON object");
  auto pipeline = std::make_unique<Pipeline>();

  auto normalizers = Normalizers::read(member(root, "normalizer"));
  if (!normalizers) return std::unexpected(normalizers.error());
  pipeline->normalizers = std::move(*normalizers);
  auto pre_tokenizers = PreTokenizers::read(member(root, "pre_tokenizer"));
  if (!pre_tokenizers) return std::unexpected(pre_tokenizers.error());
  pipeline->pre_tokenizers = std::move(*pre_tokenizers);

  const json* model = member(root, "model");
  if (!model || !model->is_object()) return fail("the tokenizer's document lacks \"model\"");
  std::string_view type = "BPE";  // documents of old versions name no type; BPE has merges
  if (member(*model, "type")) {
    auto named = part_type(*model, "model");
    if (!named) return std::unexpected(named.error());
    type = *named;
  } else if (!lists.has_merges && !member(*model, "merges")) {
    return malformed("model", "lacks \"type\"");
  }
  const bool bytes = pipeline->pre_tokenizers.leaves_bytes();
  if (type == "BPE") {
    auto bpe = Bpe::read(*model, lists, bytes);
    if (!bpe) return std::unexpected(bpe.error());
    pipeline->model = std::make_unique<Bpe>(std::move(*bpe));
  } else if (type == "WordPiece") {
    auto word_piece = WordPiece::read(*model, lists, bytes);
    if (!word_piece) return std::unexpected(word_piece.error());
    pipeline->model = std::make_unique<WordPiece>(std::move(*word_piece));
  } else if (type == "Unigram") {
    auto unigram = Unigram::read(*model, bytes);
    if (!unigram) return std::unexpected(unigram.error());
    pipeline->model = std::make_unique<Unigram>(std::move(*unigram));
  } else if (type == "WordLevel") {
    auto word_level = WordLevel::read(*model, lists, bytes);
    if (!word_level) return std::unexpected(word_level.error());
    pipeline->model = std::make_unique<WordLevel>(std::move(*word_level));
  } else {
    return unsupported("model", type);
  }

  auto added =
      AddedTokens::read(member(root, "added_tokens"), *pipeline->model, pipeline->normalizers);
  if (!added) return std::unexpected(added.error());
  pipeline->added = std::move(*added);
  if (const json* post = member(root, "post_processor")) {
    if (auto r = read_post_processor(*post, pipeline->trims); !r) return std::unexpected(r.error());
  }
  auto truncation = read_truncation(member(root, "truncation"));
  if (!truncation) return std::unexpected(truncation.error());
  pipeline->truncation = *truncation;
  // Padding is left out on purpose: it only evens out batches, and the model is run on one
  // text at a time with every position attended.
  return Tokenizer(std::move(pipeline));
}

Result<Tokenizer> Tokenizer::from_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return fail("the tokenizer's document could not be opened");
  std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("the tokenizer's document could not be read");
  return from_json(document);
}

}  // namespace tessivo::tokenizer

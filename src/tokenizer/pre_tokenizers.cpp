#include "tokenizer/pre_tokenizers.h"

#include <array>
#include <optional>
#include <string>

#include "base/utf.h"

namespace tessivo::tokenizer {
namespace {

constexpr std::string_view part_name = "pre-tokenizer";
constexpr std::string_view regex_context = "the tokenizer's pre-tokenizer pattern";

// Printable Latin-1 bytes stand for themselves; the others, in order, for U+0100 onwards.
struct ByteChars {
  std::array<std::string, 256> chars;
  std::array<int, 324> bytes;
  ByteChars() {
    bytes.fill(-1);
    int next = 256;
    for (int b = 0; b < 256; ++b) {
      const bool printable = (b >= '!' && b <= '~') || (b >= 0xA1 && b <= 0xAC) || b >= 0xAE;
      const int c = printable ? b : next++;
      append_utf8(chars[static_cast<std::size_t>(b)], static_cast<char32_t>(c));
      bytes[static_cast<std::size_t>(c)] = b;
    }
  }
};

const ByteChars& byte_chars() {
  static const ByteChars table;
  return table;
}

void find_regex(const Pattern& pattern, std::string_view text, Matcher& matcher,
                std::vector<Segment>& out) {
  std::uint32_t prev = 0;
  std::size_t from = 0;
  while (from <= text.size()) {
    const auto found = matcher.find(pattern, text, from);
    if (!found) break;
    const auto start = static_cast<std::uint32_t>(found->whole.start);
    const auto end = static_cast<std::uint32_t>(found->whole.end);
    if (prev != start) out.push_back({prev, start, false});
    out.push_back({start, end, true});
    prev = end;
    from = end;
    if (start == end) {
      if (end >= text.size()) break;
      from = char_end(text, end);
    }
  }
  if (prev != text.size()) out.push_back({prev, static_cast<std::uint32_t>(text.size()), false});
}

void find_literal(std::string_view literal, std::string_view text, std::vector<Segment>& out) {
  std::uint32_t prev = 0;
  if (!literal.empty()) {
    for (std::size_t at = text.find(literal); at != std::string_view::npos;
         at = text.find(literal, at + literal.size())) {
      const auto start = static_cast<std::uint32_t>(at);
      if (prev != start) out.push_back({prev, start, false});
      prev = static_cast<std::uint32_t>(at + literal.size());
      out.push_back({start, prev, true});
    }
  }
  if (prev != text.size()) out.push_back({prev, static_cast<std::uint32_t>(text.size()), false});
}

// Replaces every text piece by the kept parts of its segments.
template <typename Find>
void split_pieces(const Work& work, std::vector<Piece>& pieces, Scratch& scratch,
                  SplitBehavior behavior, bool invert, const Find& find) {
  std::vector<Piece>& next = scratch.pieces;
  next.clear();
  std::vector<Segment> segments;
  const std::string_view text = work.text();
  for (const Piece& piece : pieces) {
    if (!piece.is_text()) {
      next.push_back(piece);
      continue;
    }
    segments.clear();
    find(text.substr(piece.begin, piece.end - piece.begin), segments);
    for (const Segment& kept : split_segments(std::move(segments), behavior, invert)) {
      if (kept.match || kept.begin == kept.end) continue;
      next.push_back({piece.begin + kept.begin, piece.begin + kept.end, no_token});
    }
  }
  pieces.swap(next);
}

class SplitStep : public PreTokenizerStep {
 public:
  SplitStep(std::optional<Pattern> regex, std::string literal, SplitBehavior behavior, bool invert)
      : regex_(std::move(regex)),
        literal_(std::move(literal)),
        behavior_(behavior),
        invert_(invert) {}

  void apply(Work& work, std::vector<Piece>& pieces, Scratch& scratch) const override {
    if (regex_) {
      split_pieces(work, pieces, scratch, behavior_, invert_,
                   [&](std::string_view text, std::vector<Segment>& out) {
                     find_regex(*regex_, text, scratch.matcher, out);
                   });
    } else {
      split_pieces(work, pieces, scratch, behavior_, invert_,
                   [&](std::string_view text, std::vector<Segment>& out) {
                     find_literal(literal_, text, out);
                   });
    }
  }

 private:
  std::optional<Pattern> regex_;
  std::string literal_;
  SplitBehavior behavior_;
  bool invert_;
};

// The words, numbers, other signs and blanks of GPT-2, each with the blank before it.
constexpr std::string_view byte_level_pattern =
    R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";

class ByteLevelStep : public PreTokenizerStep {
 public:
  ByteLevelStep(bool add_prefix_space, std::optional<Pattern> regex)
      : add_prefix_space_(add_prefix_space), regex_(std::move(regex)) {}
  // The model reads the mapping from the bytes themselves when nothing comes after.
  bool last = false;

  void apply(Work& work, std::vector<Piece>& pieces, Scratch& scratch) const override {
    if (add_prefix_space_) prefix_spaces(work, pieces);
    if (regex_) {
      split_pieces(work, pieces, scratch, SplitBehavior::Isolated, false,
                   [&](std::string_view text, std::vector<Segment>& out) {
                     find_regex(*regex_, text, scratch.matcher, out);
                   });
    }
    if (last) {
      work.byte_level = true;
    } else {
      map_bytes(work, pieces);
    }
  }

 private:
  // A blank in front of every text piece that lacks one; it has the origin of the piece's
  // first character.
  static void prefix_spaces(Work& work, std::vector<Piece>& pieces) {
    const std::string_view text = work.text();
    bool needed = false;
    for (const Piece& piece : pieces) {
      needed = needed || (piece.is_text() && piece.end > piece.begin && text[piece.begin] != ' ');
    }
    if (!needed) return;
    Rebuilder out(work);
    for (Piece& piece : pieces) {
      const auto begin = static_cast<std::uint32_t>(out.size());
      if (piece.is_text() && piece.end > piece.begin && text[piece.begin] != ' ') {
        out.insert(" ", piece.begin);
      }
      out.copy(piece.begin, piece.end);
      piece.begin = begin;
      piece.end = static_cast<std::uint32_t>(out.size());
    }
    out.finish(work);
  }

  static void map_bytes(Work& work, std::vector<Piece>& pieces) {
    const std::string_view text = work.text();
    Rebuilder out(work);
    for (Piece& piece : pieces) {
      const auto begin = static_cast<std::uint32_t>(out.size());
      if (piece.is_text()) {
        for (std::uint32_t i = piece.begin; i < piece.end; ++i) {
          out.insert(byte_char(static_cast<unsigned char>(text[i])), i);
        }
      } else {
        out.copy(piece.begin, piece.end);
      }
      piece.begin = begin;
      piece.end = static_cast<std::uint32_t>(out.size());
    }
    out.finish(work);
  }

  bool add_prefix_space_;
  std::optional<Pattern> regex_;
};

enum class Prepend { Always, First, Never };

// Blanks become the replacement character, which may also go in front of a piece, and the
// pieces may be cut before each one.
class MetaspaceStep : public PreTokenizerStep {
 public:
  MetaspaceStep(std::string replacement, Prepend prepend, bool split)
      : replacement_(std::move(replacement)), prepend_(prepend), split_(split) {}

  void apply(Work& work, std::vector<Piece>& pieces, Scratch& scratch) const override {
    const std::string_view text = work.text();
    Rebuilder out(work);
    for (Piece& piece : pieces) {
      const auto begin = static_cast<std::uint32_t>(out.size());
      if (piece.is_text()) {
        const std::string_view own = text.substr(piece.begin, piece.end - piece.begin);
        const bool starts = own.starts_with(' ') || own.starts_with(replacement_);
        const bool first = work.origin(piece.begin).start == 0;
        if (!starts && (prepend_ == Prepend::Always || (prepend_ == Prepend::First && first))) {
          out.insert(replacement_, piece.begin);
        }
        for (std::uint32_t i = piece.begin; i < piece.end;) {
          const auto next = static_cast<std::uint32_t>(char_end(text, i));
          if (text[i] == ' ') {
            out.insert(replacement_, i);
          } else {
            out.copy(i, next);
          }
          i = next;
        }
      } else {
        out.copy(piece.begin, piece.end);
      }
      piece.begin = begin;
      piece.end = static_cast<std::uint32_t>(out.size());
    }
    out.finish(work);
    if (!split_) return;
    split_pieces(work, pieces, scratch, SplitBehavior::MergedWithNext, false,
                 [&](std::string_view piece, std::vector<Segment>& found) {
                   find_literal(replacement_, piece, found);
                 });
  }

 private:
  std::string replacement_;
  Prepend prepend_;
  bool split_;
};

Result<Pattern> compile(std::string_view source) { return Pattern::compile(source, regex_context); }

Result<SplitBehavior> behavior_member(const json& part, std::string_view name,
                                      std::optional<SplitBehavior> fallback);

Result<std::unique_ptr<PreTokenizerStep>> read_split(const json& part) {
  const json* pattern = member(part, "pattern");
  if (!pattern || !pattern->is_object())
    return malformed("Split pre-tokenizer", "lacks \"pattern\"");
  std::optional<Pattern> regex;
  std::string literal;
  if (const json* source = member(*pattern, "Regex")) {
    if (!source->is_string())
      return malformed("Split pre-tokenizer", "has a pattern that is not a string");
    auto compiled = compile(source->get_ref<const std::string&>());
    if (!compiled) return std::unexpected(compiled.error());
    regex.emplace(std::move(*compiled));
  } else if (const json* text = member(*pattern, "String")) {
    if (!text->is_string())
      return malformed("Split pre-tokenizer", "has a pattern that is not a string");
    literal = text->get<std::string>();
  } else {
    return malformed("Split pre-tokenizer",
                     "has a pattern that is neither \"Regex\" nor \"String\"");
  }
  auto behavior = behavior_member(part, "Split pre-tokenizer", std::nullopt);
  if (!behavior) return std::unexpected(behavior.error());
  auto invert = bool_member(part, "invert", false, "Split pre-tokenizer");
  if (!invert) return std::unexpected(invert.error());
  return std::make_unique<SplitStep>(std::move(regex), std::move(literal), *behavior, *invert);
}

// Characters of Unicode's punctuation categories and ASCII's punctuation, which takes in
// symbols such as "$", "+" and "^".
constexpr std::string_view punctuation =
    R"([\p{P}\x{21}-\x{2F}\x{3A}-\x{40}\x{5B}-\x{60}\x{7B}-\x{7E}])";

Result<std::unique_ptr<PreTokenizerStep>> pattern_split(std::string_view source,
                                                        SplitBehavior behavior, bool invert) {
  auto compiled = compile(source);
  if (!compiled) return std::unexpected(compiled.error());
  return std::make_unique<SplitStep>(std::move(*compiled), std::string(), behavior, invert);
}

Result<SplitBehavior> behavior_member(const json& part, std::string_view name,
                                      std::optional<SplitBehavior> fallback) {
  const json* value = member(part, "behavior");
  if (!value && fallback) return *fallback;
  auto behavior_name = string_member(part, "behavior", name);
  if (!behavior_name) return std::unexpected(behavior_name.error());
  static constexpr std::pair<std::string_view, SplitBehavior> behaviors[] = {
      {"Removed", SplitBehavior::Removed},
      {"Isolated", SplitBehavior::Isolated},
      {"MergedWithPrevious", SplitBehavior::MergedWithPrevious},
      {"MergedWithNext", SplitBehavior::MergedWithNext},
      {"Contiguous", SplitBehavior::Contiguous},
  };
  for (const auto& [text, behavior] : behaviors) {
    if (*behavior_name == text) return behavior;
  }
  return unsupported("Split behavior", *behavior_name);
}

Result<std::unique_ptr<PreTokenizerStep>> read_metaspace(const json& part) {
  constexpr std::string_view name = "Metaspace pre-tokenizer";
  auto replacement = string_member(part, "replacement", name);
  if (!replacement) return std::unexpected(replacement.error());
  if (count_code_points(*replacement) != 1)
    return malformed(name, "has a \"replacement\" that is not one character");
  Prepend prepend = Prepend::Always;
  if (const json* scheme = member(part, "prepend_scheme")) {
    if (*scheme == "always") {
      prepend = Prepend::Always;
    } else if (*scheme == "first") {
      prepend = Prepend::First;
    } else if (*scheme == "never") {
      prepend = Prepend::Never;
    } else {
      return malformed(name, "has a \"prepend_scheme\" that is not always, first or never");
    }
  } else {
    auto legacy = bool_member(part, "add_prefix_space", true, name);
    if (!legacy) return std::unexpected(legacy.error());
    prepend = *legacy ? Prepend::Always : Prepend::Never;
  }
  auto split = bool_member(part, "split", true, name);
  if (!split) return std::unexpected(split.error());
  return std::make_unique<MetaspaceStep>(std::string(*replacement), prepend, *split);
}

// The kinds that cut at characters of a class, one match per character.
Result<std::unique_ptr<PreTokenizerStep>> read_class_split(const json& part,
                                                           std::string_view type) {
  if (type == "Whitespace") return pattern_split(R"(\w+|[^\w\s]+)", SplitBehavior::Removed, true);
  if (type == "WhitespaceSplit") return pattern_split(R"(\s)", SplitBehavior::Removed, false);
  if (type == "Digits") {
    auto individual = bool_member(part, "individual_digits", false, "Digits pre-tokenizer");
    if (!individual) return std::unexpected(individual.error());
    return pattern_split(R"(\p{N})",
                         *individual ? SplitBehavior::Isolated : SplitBehavior::Contiguous, false);
  }
  if (type == "Punctuation") {
    auto behavior = behavior_member(part, "Punctuation pre-tokenizer", SplitBehavior::Isolated);
    if (!behavior) return std::unexpected(behavior.error());
    return pattern_split(punctuation, *behavior, false);
  }
  if (type == "CharDelimiterSplit") {
    auto delimiter = string_member(part, "delimiter", "CharDelimiterSplit pre-tokenizer");
    if (!delimiter) return std::unexpected(delimiter.error());
    return std::make_unique<SplitStep>(std::nullopt, std::string(*delimiter),
                                       SplitBehavior::Removed, false);
  }
  return unsupported(part_name, type);
}

Result<std::unique_ptr<PreTokenizerStep>> read_byte_level(const json& part, ByteLevelStep*& last) {
  auto prefix = bool_member(part, "add_prefix_space", true, "ByteLevel pre-tokenizer");
  if (!prefix) return std::unexpected(prefix.error());
  auto use_regex = bool_member(part, "use_regex", true, "ByteLevel pre-tokenizer");
  if (!use_regex) return std::unexpected(use_regex.error());
  std::optional<Pattern> regex;
  if (*use_regex) {
    auto compiled = compile(byte_level_pattern);
    if (!compiled) return std::unexpected(compiled.error());
    regex.emplace(std::move(*compiled));
  }
  auto step = std::make_unique<ByteLevelStep>(*prefix, std::move(regex));
  last = step.get();
  return step;
}

Result<void> read_into(const json& part, std::vector<std::unique_ptr<PreTokenizerStep>>& steps,
                       ByteLevelStep*& byte_level) {
  auto type = part_type(part, part_name);
  if (!type) return std::unexpected(type.error());
  if (*type == "Sequence") {
    const json* list = member(part, "pretokenizers");
    if (!list || !list->is_array()) {
      return malformed("Sequence pre-tokenizer", "lacks \"pretokenizers\"");
    }
    for (const json& item : *list) {
      if (auto r = read_into(item, steps, byte_level); !r) return r;
    }
    return {};
  }
  if (*type == "BertPreTokenizer") {
    for (const char* kind : {"WhitespaceSplit", "Punctuation"}) {
      auto step = read_class_split(json::object(), kind);
      if (!step) return std::unexpected(step.error());
      steps.push_back(std::move(*step));
    }
    byte_level = nullptr;
    return {};
  }
  Result<std::unique_ptr<PreTokenizerStep>> step = unsupported(part_name, *type);
  ByteLevelStep* made = nullptr;
  if (*type == "Split") {
    step = read_split(part);
  } else if (*type == "ByteLevel") {
    step = read_byte_level(part, made);
  } else if (*type == "Metaspace") {
    step = read_metaspace(part);
  } else {
    step = read_class_split(part, *type);
  }
  if (!step) return std::unexpected(step.error());
  byte_level = made;
  steps.push_back(std::move(*step));
  return {};
}

}  // namespace

std::string_view byte_char(unsigned char byte) { return byte_chars().chars[byte]; }

int char_byte(char32_t c) {
  const auto& bytes = byte_chars().bytes;
  return c < bytes.size() ? bytes[c] : -1;
}

std::vector<Segment> split_segments(std::vector<Segment> segments, SplitBehavior behavior,
                                    bool invert) {
  if (invert) {
    for (Segment& s : segments) s.match = !s.match;
  }
  std::vector<Segment> out;
  out.reserve(segments.size());
  bool previous_match = false;
  switch (behavior) {
    case SplitBehavior::Removed:
      return segments;
    case SplitBehavior::Isolated:
      for (Segment& s : segments) s.match = false;
      return segments;
    case SplitBehavior::MergedWithPrevious:
      for (const Segment& s : segments) {
        if (s.match && !previous_match && !out.empty()) {
          out.back().end = s.end;
        } else {
          out.push_back({s.begin, s.end, false});
        }
        previous_match = s.match;
      }
      return out;
    case SplitBehavior::MergedWithNext:
      for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->match && !previous_match && !out.empty()) {
          out.back().begin = it->begin;
        } else {
          out.push_back({it->begin, it->end, false});
        }
        previous_match = it->match;
      }
      std::reverse(out.begin(), out.end());
      return out;
    case SplitBehavior::Contiguous:
      for (const Segment& s : segments) {
        if (s.match == previous_match && !out.empty()) {
          out.back().end = s.end;
        } else {
          out.push_back({s.begin, s.end, false});
        }
        previous_match = s.match;
      }
      return out;
  }
  return out;
}

Result<PreTokenizers> PreTokenizers::read(const json* part) {
  PreTokenizers out;
  if (!part) return out;
  ByteLevelStep* byte_level = nullptr;
  if (auto r = read_into(*part, out.steps_, byte_level); !r) return std::unexpected(r.error());
  // Only a byte-level step at the very end leaves its mapping to the model.
  if (byte_level && !out.steps_.empty() && out.steps_.back().get() == byte_level) {
    byte_level->last = true;
    out.leaves_bytes_ = true;
  }
  return out;
}

void PreTokenizers::apply(Work& work, std::vector<Piece>& pieces, Scratch& scratch) const {
  for (const auto& step : steps_) step->apply(work, pieces, scratch);
}

}  // namespace tessivo::tokenizer

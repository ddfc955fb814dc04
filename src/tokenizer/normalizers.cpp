#include "tokenizer/normalizers.h"

#include <optional>

#include "base/utf.h"
#include "base/white_space.h"
#include "mask/pattern.h"
#include "tokenizer/normalization.h"

namespace tessivo::tokenizer {
namespace {

constexpr std::string_view part_name = "normalizer";

// Output characters take the origin of the input character they stand for; inserted ones
// that of the character before them, and absorbed characters lose theirs.
class NormalFormStep : public NormalizerStep {
 public:
  explicit NormalFormStep(NormalForm form) : form_(form) {}

  void apply(Work& work) const override {
    const std::string_view text = work.text();
    if (!may_normalize(text, form_)) return;
    Rebuilder out(work);
    std::size_t offset = 0;
    std::string bytes;
    for (const NormalizedChar& ch : normalize_chars(text, form_)) {
      bytes.clear();
      append_utf8(bytes, ch.c);
      if (ch.change > 0) {
        if (offset == 0) {
          const std::size_t start = work.origin(0).start;
          out.insert(bytes, ByteRange{start, start});
        } else {
          out.insert(bytes, work.origin(offset - 1));
        }
        continue;
      }
      const std::size_t pos = std::min(offset, text.size() - 1);
      out.insert(bytes, work.origin(pos));
      offset = char_end(text, pos);
      for (int k = 0; k < -ch.change && offset < text.size(); ++k) offset = char_end(text, offset);
    }
    out.finish(work);
  }

 private:
  NormalForm form_;
};

// Blanks off either end; what stays keeps its origins.
class StripStep : public NormalizerStep {
 public:
  StripStep(bool left, bool right) : left_(left), right_(right) {}

  void apply(Work& work) const override {
    const std::string_view text = work.text();
    std::size_t begin = 0, end = text.size();
    while (left_ && begin < end) {
      std::size_t next = begin;
      if (!is_white_space(next_code_point(text, next))) break;
      begin = next;
    }
    while (right_ && end > begin) {
      const std::size_t start = char_start(text, end - 1);
      std::size_t at = start;
      if (!is_white_space(next_code_point(text, at))) break;
      end = start;
    }
    if (begin == 0 && end == text.size()) return;
    Rebuilder out(work);
    out.copy(begin, end);
    out.finish(work);
  }

 private:
  bool left_, right_;
};

// Text in front of a text that is not empty, with the origin of its first character.
class PrependStep : public NormalizerStep {
 public:
  explicit PrependStep(std::string text) : text_(std::move(text)) {}

  void apply(Work& work) const override {
    Rebuilder out(work);
    out.insert(text_, 0);
    out.copy(0, work.text().size());
    out.finish(work);
  }

 private:
  std::string text_;
};

// Every match replaced; the new characters take the origin of the match's last character.
class ReplaceStep : public NormalizerStep {
 public:
  ReplaceStep(std::optional<Pattern> regex, std::string literal, std::string content)
      : regex_(std::move(regex)), literal_(std::move(literal)), content_(std::move(content)) {}

  void apply(Work& work) const override {
    const std::string_view text = work.text();
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    if (regex_) {
      Matcher matcher;
      for (std::size_t from = 0; from <= text.size();) {
        const auto found = matcher.find(*regex_, text, from);
        if (!found) break;
        if (found->whole.start < found->whole.end)
          matches.emplace_back(found->whole.start, found->whole.end);
        from = found->whole.end > found->whole.start ? found->whole.end
               : found->whole.end < text.size()      ? char_end(text, found->whole.end)
                                                     : text.size() + 1;
      }
    } else if (!literal_.empty()) {
      for (std::size_t at = text.find(literal_); at != std::string_view::npos;
           at = text.find(literal_, at + literal_.size())) {
        matches.emplace_back(at, at + literal_.size());
      }
    }
    if (matches.empty()) return;
    Rebuilder out(work);
    std::size_t done = 0;
    for (const auto& [start, end] : matches) {
      out.copy(done, start);
      if (!content_.empty()) out.insert(content_, end - 1);
      done = end;
    }
    out.copy(done, text.size());
    out.finish(work);
  }

 private:
  std::optional<Pattern> regex_;
  std::string literal_;
  std::string content_;
};

Result<std::unique_ptr<NormalizerStep>> read_replace(const json& part) {
  constexpr std::string_view name = "Replace normalizer";
  const json* pattern = member(part, "pattern");
  if (!pattern || !pattern->is_object()) return malformed(name, "lacks \"pattern\"");
  auto content = string_member(part, "content", name);
  if (!content) return std::unexpected(content.error());
  std::optional<Pattern> regex;
  std::string literal;
  if (const json* source = member(*pattern, "Regex"); source && source->is_string()) {
    auto compiled = Pattern::compile(source->get_ref<const std::string&>(),
                                     "the tokenizer's normalizer pattern");
    if (!compiled) return std::unexpected(compiled.error());
    regex.emplace(std::move(*compiled));
  } else if (const json* text = member(*pattern, "String"); text && text->is_string()) {
    literal = text->get<std::string>();
  } else {
    return malformed(name, "has a pattern that is neither \"Regex\" nor \"String\"");
  }
  return std::make_unique<ReplaceStep>(std::move(regex), std::move(literal), std::string(*content));
}

// Each character replaced by what `map` makes of it (nothing, itself, others), all with its
// origin.
class CharMapStep : public NormalizerStep {
 public:
  using Map = void (*)(char32_t, std::u32string&);
  explicit CharMapStep(Map map) : map_(map) {}

  void apply(Work& work) const override {
    const std::string_view text = work.text();
    Rebuilder out(work);
    std::u32string mapped;
    std::string bytes;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t start = pos;
      const char32_t c = next_code_point(text, pos);
      mapped.clear();
      map_(c, mapped);
      if (mapped.size() == 1 && mapped[0] == c) {
        out.copy(start, pos);
        continue;
      }
      bytes.clear();
      for (const char32_t m : mapped) append_utf8(bytes, m);
      if (!bytes.empty()) out.insert(bytes, start);
    }
    out.finish(work);
  }

 private:
  Map map_;
};

void lower(char32_t c, std::u32string& out) { append_lower_case(c, out); }

// Controls and broken characters go; every blank becomes a space.
void clean(char32_t c, std::u32string& out) {
  const bool kept_control = c == '\t' || c == '\n' || c == '\r';
  if (c == 0 || c == 0xFFFD || (!kept_control && is_control_or_format(c))) return;
  out.push_back(is_white_space(c) ? U' ' : c);
}

bool is_cjk_ideograph(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x20000 && c <= 0x2A6DF) || (c >= 0x2A700 && c <= 0x2B73F) ||
         (c >= 0x2B740 && c <= 0x2B81F) || (c >= 0x2B920 && c <= 0x2CEAF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// Ideographs stand apart, between spaces.
void space_ideographs(char32_t c, std::u32string& out) {
  if (!is_cjk_ideograph(c)) {
    out.push_back(c);
    return;
  }
  out.append({U' ', c, U' '});
}

void drop_marks(char32_t c, std::u32string& out) {
  if (!is_nonspacing_mark(c)) out.push_back(c);
}

Result<void> read_bert(const json& part, std::vector<std::unique_ptr<NormalizerStep>>& steps) {
  constexpr std::string_view name = "BertNormalizer normalizer";
  bool flags[3] = {};
  const std::pair<std::string_view, bool*> members[] = {
      {"clean_text", &flags[0]}, {"handle_chinese_chars", &flags[1]}, {"lowercase", &flags[2]}};
  for (const auto& [member_name, flag] : members) {
    auto value = bool_member(part, member_name, true, name);
    if (!value) return std::unexpected(value.error());
    *flag = *value;
  }
  // Accents go with the lower case unless the document says otherwise.
  auto strip_accents = bool_member(part, "strip_accents", flags[2], name);
  if (!strip_accents) return std::unexpected(strip_accents.error());
  if (flags[0]) steps.push_back(std::make_unique<CharMapStep>(clean));
  if (flags[1]) steps.push_back(std::make_unique<CharMapStep>(space_ideographs));
  if (*strip_accents) {
    steps.push_back(std::make_unique<NormalFormStep>(NormalForm::Nfd));
    steps.push_back(std::make_unique<CharMapStep>(drop_marks));
  }
  if (flags[2]) steps.push_back(std::make_unique<CharMapStep>(lower));
  return {};
}

Result<std::unique_ptr<NormalizerStep>> read_other(const json& part, std::string_view type) {
  if (type == "Lowercase") return std::make_unique<CharMapStep>(lower);
  if (type == "Strip") {
    auto left = bool_member(part, "strip_left", true, "Strip normalizer");
    if (!left) return std::unexpected(left.error());
    auto right = bool_member(part, "strip_right", true, "Strip normalizer");
    if (!right) return std::unexpected(right.error());
    return std::make_unique<StripStep>(*left, *right);
  }
  if (type == "Prepend") {
    auto text = string_member(part, "prepend", "Prepend normalizer");
    if (!text) return std::unexpected(text.error());
    return std::make_unique<PrependStep>(std::string(*text));
  }
  if (type == "Replace") return read_replace(part);
  return unsupported(part_name, type);
}

Result<void> read_into(const json& part, std::vector<std::unique_ptr<NormalizerStep>>& steps) {
  auto type = part_type(part, part_name);
  if (!type) return std::unexpected(type.error());
  if (*type == "Sequence") {
    const json* list = member(part, "normalizers");
    if (!list || !list->is_array())
      return malformed("Sequence normalizer", "lacks \"normalizers\"");
    for (const json& item : *list) {
      if (auto r = read_into(item, steps); !r) return r;
    }
    return {};
  }
  static constexpr std::pair<std::string_view, NormalForm> forms[] = {
      {"NFC", NormalForm::Nfc},
      {"NFD", NormalForm::Nfd},
      {"NFKC", NormalForm::Nfkc},
      {"NFKD", NormalForm::Nfkd},
  };
  for (const auto& [name, form] : forms) {
    if (*type == name) {
      steps.push_back(std::make_unique<NormalFormStep>(form));
      return {};
    }
  }
  if (*type == "BertNormalizer") return read_bert(part, steps);
  auto step = read_other(part, *type);
  if (!step) return std::unexpected(step.error());
  steps.push_back(std::move(*step));
  return {};
}

}  // namespace

Result<Normalizers> Normalizers::read(const json* part) {
  Normalizers out;
  if (!part) return out;
  if (auto r = read_into(*part, out.steps_); !r) return std::unexpected(r.error());
  return out;
}

void Normalizers::apply(Work& work) const {
  for (const auto& step : steps_) {
    if (work.text().empty()) return;
    step->apply(work);
  }
}

std::string Normalizers::normalize(std::string_view text) const {
  Work work(text, 0);
  apply(work);
  return std::string(work.text());
}

}  // namespace tessivo::tokenizer

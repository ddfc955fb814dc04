#include "tokenizer/normalizers.h"

#include "base/utf.h"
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

Result<void> read_into(const json& part, std::vector<std::unique_ptr<NormalizerStep>>& steps) {
  auto type = part_type(part, part_name);
  if (!type) return std::unexpected(type.error());
  if (*type == "Sequence") {
    const json* list = member(part, "normalizers");
    if (!list || !list->is_array()) return malformed("Sequence normalizer", "lacks \"normalizers\"");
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
  return unsupported(part_name, *type);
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

#include "tokenizer/normalization.h"

#include <algorithm>
#include <cstddef>

#include "base/utf.h"

namespace tessivo::tokenizer {
namespace {

struct NormalizationRecord {
  std::uint8_t combining_class;
  std::uint16_t canonical_start;
  std::uint8_t canonical_length;
  std::uint16_t compatibility_start;
  std::uint8_t compatibility_length;
};

struct Composition {
  char32_t first;
  char32_t second;
  char32_t composed;
};

struct CharTraits {
  std::uint8_t flags;
  std::int32_t lower_delta;
};

#include "tokenizer/normalization_table.inc"

const CharTraits& char_traits(char32_t c) {
  if (c >= 0x110000) return traits[0];
  const std::size_t block = trait_block_index[c >> block_shift];
  return traits[trait_block_records[(block << block_shift) | (c & ((1u << block_shift) - 1))]];
}

constexpr char32_t hangul_base = 0xAC00, lead_base = 0x1100, vowel_base = 0x1161,
                   trail_base = 0x11A7;
constexpr char32_t vowel_count = 21, trail_count = 28, syllable_count = 11172;

const NormalizationRecord& record(char32_t c) {
  if (c >= 0x110000) return records[0];
  const std::size_t block = block_index[c >> block_shift];
  return records[block_records[(block << block_shift) | (c & ((1u << block_shift) - 1))]];
}

std::uint8_t combining_class(char32_t c) { return record(c).combining_class; }

bool compatibility(NormalForm form) { return form == NormalForm::Nfkc || form == NormalForm::Nfkd; }
bool composing(NormalForm form) { return form == NormalForm::Nfc || form == NormalForm::Nfkc; }

struct Buffered {
  char32_t c;
  int change;
  std::uint8_t ccc;
};

void decompose(char32_t c, NormalForm form, std::vector<Buffered>& out) {
  if (c >= hangul_base && c < hangul_base + syllable_count) {
    const char32_t s = c - hangul_base;
    out.push_back({lead_base + s / (vowel_count * trail_count), 0, 0});
    out.push_back({vowel_base + (s % (vowel_count * trail_count)) / trail_count, 1, 0});
    if (s % trail_count != 0) out.push_back({trail_base + s % trail_count, 1, 0});
    return;
  }
  const NormalizationRecord& r = record(c);
  const bool compat = compatibility(form) && r.compatibility_length != 0;
  const std::size_t start = compat ? r.compatibility_start : r.canonical_start;
  const std::size_t length = compat ? r.compatibility_length : r.canonical_length;
  if (length == 0) {
    out.push_back({c, 0, r.combining_class});
    return;
  }
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t part = decomposition_pool[start + i];
    out.push_back({part, i == 0 ? 0 : 1, combining_class(part)});
  }
}

// Marks between two starters in the order of their classes; equal classes keep their order.
void reorder(std::vector<Buffered>& chars) {
  for (std::size_t i = 0; i < chars.size();) {
    if (chars[i].ccc == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < chars.size() && chars[j].ccc != 0) ++j;
    if (j - i > 1) {
      std::stable_sort(chars.begin() + static_cast<std::ptrdiff_t>(i),
                       chars.begin() + static_cast<std::ptrdiff_t>(j),
                       [](const Buffered& a, const Buffered& b) { return a.ccc < b.ccc; });
    }
    i = j;
  }
}

char32_t compose_pair(char32_t a, char32_t b) {
  if (a >= lead_base && a < lead_base + 19 && b >= vowel_base && b < vowel_base + vowel_count) {
    return hangul_base + ((a - lead_base) * vowel_count + (b - vowel_base)) * trail_count;
  }
  if (a >= hangul_base && a < hangul_base + syllable_count &&
      (a - hangul_base) % trail_count == 0 && b > trail_base && b < trail_base + trail_count) {
    return a + (b - trail_base);
  }
  const auto* end = std::end(compositions);
  const auto* it =
      std::lower_bound(std::begin(compositions), end, Composition{a, b, 0},
                       [](const Composition& x, const Composition& y) {
                         return x.first != y.first ? x.first < y.first : x.second < y.second;
                       });
  if (it != end && it->first == a && it->second == b) return it->composed;
  return 0;
}

// A composed character absorbs its partner: its change counts one input character less.
std::vector<NormalizedChar> compose(const std::vector<Buffered>& chars) {
  std::vector<NormalizedChar> out;
  out.reserve(chars.size());
  std::vector<std::uint8_t> classes;
  classes.reserve(chars.size());
  std::size_t starter = SIZE_MAX;
  for (const Buffered& ch : chars) {
    if (starter != SIZE_MAX) {
      const bool adjacent = out.size() == starter + 1;
      const std::uint8_t last = classes.back();
      if (adjacent || (last != 0 && last < ch.ccc)) {
        if (const char32_t composed = compose_pair(out[starter].c, ch.c)) {
          out[starter].c = composed;
          out[starter].change += ch.change - 1;
          continue;
        }
      }
    }
    if (ch.ccc == 0) starter = out.size();
    out.push_back({ch.c, ch.change});
    classes.push_back(ch.ccc);
  }
  return out;
}

}  // namespace

std::vector<NormalizedChar> normalize_chars(std::string_view text, NormalForm form) {
  std::vector<Buffered> chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) decompose(next_code_point(text, pos), form, chars);
  reorder(chars);
  if (composing(form)) return compose(chars);
  std::vector<NormalizedChar> out;
  out.reserve(chars.size());
  for (const Buffered& ch : chars) out.push_back({ch.c, ch.change});
  return out;
}

std::string normalize(std::string_view text, NormalForm form) {
  std::string out;
  for (const NormalizedChar& ch : normalize_chars(text, form)) append_utf8(out, ch.c);
  return out;
}

void append_lower_case(char32_t c, std::u32string& out) {
  if (c == 0x130) {
    out.append(U"i\u0307");
    return;
  }
  out.push_back(static_cast<char32_t>(static_cast<std::int64_t>(c) + char_traits(c).lower_delta));
}

bool is_nonspacing_mark(char32_t c) { return (char_traits(c).flags & 1) != 0; }
bool is_control_or_format(char32_t c) { return (char_traits(c).flags & 2) != 0; }

bool may_normalize(std::string_view text, NormalForm form) {
  // Composed canonical forms leave everything below U+0300 (lead bytes under 0xCC) as it is;
  // the others decompose or replace letters of Latin-1 already.
  const unsigned char limit = form == NormalForm::Nfc ? 0xCC : 0x80;
  return std::any_of(text.begin(), text.end(),
                     [limit](char c) { return static_cast<unsigned char>(c) >= limit; });
}

}  // namespace tessivo::tokenizer

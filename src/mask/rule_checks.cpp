#include "mask/rule_checks.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/utf.h"

namespace tessivo {
namespace {

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_lower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_hex(char32_t c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) out.push_back(next_code_point(text, pos));
  return out;
}

std::size_t count_bytes(std::string_view text, bool (*test)(char32_t)) {
  std::size_t n = 0;
  for (const char c : text) n += test(static_cast<unsigned char>(c)) ? 1 : 0;
  return n;
}

// The text before the first "/", where an address ends and its prefix length begins.
std::string_view address_part(std::string_view match) { return match.substr(0, match.find('/')); }

// A digit of a dotted address as OCR writes it: O, o, Ø, ø and Cyrillic О, о for 0; I and l
// for 1.
std::optional<int> address_digit(char32_t c) {
  if (is_ascii_digit(c)) return static_cast<int>(c - '0');
  switch (c) {
    case U'O':
    case U'o':
    case U'\u00D8':
    case U'\u00F8':
    case U'\u041E':
    case U'\u043E':
      return 0;
    case U'I':
    case U'l':
      return 1;
    default:
      return std::nullopt;
  }
}

std::optional<std::size_t> whole(std::string_view match, bool passes) {
  if (!passes) return std::nullopt;
  return match.size();
}

}  // namespace

float shannon_entropy(std::string_view text) {
  const std::u32string chars = code_points(text);
  if (chars.empty()) return 0.0f;
  std::vector<std::pair<char32_t, std::size_t>> counts;
  for (const char32_t c : chars) {
    auto it = counts.begin();
    while (it != counts.end() && it->first != c) ++it;
    if (it == counts.end()) {
      counts.emplace_back(c, 1);
    } else {
      ++it->second;
    }
  }
  const float n = static_cast<float>(chars.size());
  float sum = 0.0f;
  for (const auto& [c, count] : counts) {
    const float p = static_cast<float>(count) / n;
    sum += p * std::log2(p);
  }
  return -sum;
}

bool luhn_passes(std::string_view digits) {
  unsigned sum = 0;
  std::size_t position = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++position) {
    unsigned d = static_cast<unsigned>(*it - '0');
    if (position % 2 == 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return sum % 10 == 0;
}

bool iban_mod97_passes(std::string_view candidate) {
  std::u32string chars;
  for (const char32_t c : code_points(candidate)) {
    if (!is_white_space(c)) chars.push_back(c);
  }
  if (chars.size() < 15 || chars.size() > 34) return false;
  const std::u32string rotated = chars.substr(4) + chars.substr(0, 4);
  uint32_t r = 0;
  for (const char32_t c : rotated) {
    if (is_ascii_digit(c)) {
      r = (r * 10 + (c - '0')) % 97;
    } else if (is_ascii_upper(c)) {
      r = (r * 100 + (c - 'A' + 10)) % 97;
    } else if (is_ascii_lower(c)) {
      r = (r * 100 + (c - 'a' + 10)) % 97;
    } else {
      return false;
    }
  }
  return r == 1;
}

std::optional<std::size_t> check_nothing(std::string_view match) { return match.size(); }

std::optional<std::size_t> check_token_like(std::string_view match) {
  return whole(match,
               count_bytes(match, is_ascii_upper) >= 2 && count_bytes(match, is_ascii_lower) >= 2 &&
                   count_bytes(match, is_ascii_digit) >= 2 && shannon_entropy(match) >= 3.5f);
}

std::optional<std::size_t> check_card_number(std::string_view match) {
  std::string digits;
  for (const char c : match) {
    if (is_ascii_digit(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  return whole(match, digits.size() >= 13 && digits.size() <= 19 && luhn_passes(digits));
}

std::optional<std::size_t> check_iban(std::string_view match) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < match.size(); ++i) {
    if (match[i] == ' ') ends.push_back(i);
  }
  ends.push_back(match.size());
  // The longest prefix first: a group that the pattern swallowed after the number falls off.
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    if (iban_mod97_passes(match.substr(0, *it))) return *it;
  }
  return std::nullopt;
}

std::optional<std::size_t> check_phone_number(std::string_view match) {
  const std::size_t digits = count_bytes(match, is_ascii_digit);
  return whole(match, digits >= 10 && digits <= 15);
}

std::optional<std::size_t> check_ipv4(std::string_view match) {
  const std::string_view address = address_part(match);
  std::size_t pieces = 0;
  bool readable = true;
  bool in_piece = false;
  int value = 0;
  const auto end_piece = [&] {
    if (in_piece && value > 255) readable = false;
    in_piece = false;
    value = 0;
  };
  for (const char32_t c : code_points(address)) {
    if (c == U'.' || is_white_space(c)) {
      end_piece();
      continue;
    }
    if (!in_piece) ++pieces;
    in_piece = true;
    const std::optional<int> digit = address_digit(c);
    if (!digit) {
      readable = false;
    } else if (value <= 255) {
      value = value * 10 + *digit;  // stops growing once past 255: the piece fails anyway
    }
  }
  end_piece();
  const std::size_t stops = count_bytes(address, [](char32_t c) { return c == U'.'; });
  return whole(match,
               pieces == 4 && readable && count_bytes(address, is_ascii_digit) >= 4 && stops >= 2);
}

std::optional<std::size_t> check_ipv6(std::string_view match) {
  std::string address;
  const std::string_view part = address_part(match);
  for (std::size_t pos = 0; pos < part.size();) {
    const std::size_t start = pos;
    if (!is_white_space(next_code_point(part, pos)))
      address.append(part.substr(start, pos - start));
  }
  const std::size_t groups = count_bytes(address, [](char32_t c) { return c == U':'; }) + 1;
  const bool letter =
      count_bytes(address, is_ascii_upper) + count_bytes(address, is_ascii_lower) > 0;
  const bool shape = address.find("::") != std::string::npos || groups >= 6 || letter;
  return whole(match, groups >= 3 && count_bytes(address, is_ascii_hex) >= 3 && shape);
}

}  // namespace tessivo

#include "hotkey/hotkey.h"

#include <array>
#include <optional>
#include <utility>

#include "base/utf.h"
#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace {

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trimmed(std::string_view part) {
  std::size_t begin = part.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < part.size();) {
    const std::size_t at = pos;
    if (!is_white_space(next_code_point(part, pos))) {
      begin = std::min(begin, at);
      end = pos;
    }
  }
  return begin < end ? part.substr(begin, end - begin) : std::string_view{};
}

// Lower case as far as the names below need it: ASCII letters, and "Ё" for "ё".
std::string lowered(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (part.substr(i).starts_with("\u0401")) {
      out += "\u0451";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::uint32_t modifier_of(std::string_view name) {
  if (name == "ctrl" || name == "control") return hotkey_modifier::control;
  if (name == "shift") return hotkey_modifier::shift;
  if (name == "alt") return hotkey_modifier::alt;
  if (name == "win") return hotkey_modifier::win;
  return 0;
}

// F1 to F24 as "f" and a decimal number, leading zeros allowed.
std::optional<std::uint16_t> function_key(std::string_view name) {
  if (name.size() < 2 || name[0] != 'f') return std::nullopt;
  std::string_view digits = name.substr(1);
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  if (digits.size() > 2) return std::nullopt;
  int number = 0;
  for (const char c : digits) number = number * 10 + (c - '0');
  if (number < 1 || number > 24) return std::nullopt;
  return static_cast<std::uint16_t>(111 + number);
}

struct NamedKey {
  std::string_view name;
  std::uint16_t vk;
};
constexpr std::array<NamedKey, 11> named_keys{{
    {"end", 35},
    {"home", 36},
    {"pageup", 33},
    {"pagedown", 34},
    {"insert", 45},
    {"delete", 46},
    {"space", 32},
    {"pause", 19},
    {"printscreen", 44},
    {"print", 44},
    {"prtsc", 44},
}};

// The key a lower-cased part names: {key_left_of_1, vk}.
std::optional<std::pair<bool, std::uint16_t>> key_of(std::string_view name) {
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
    return std::pair{false, static_cast<std::uint16_t>(name[0] - 'a' + 'A')};
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return std::pair{false, static_cast<std::uint16_t>(name[0])};
  if (name == "`") return std::pair{true, std::uint16_t{0x60}};
  if (name == "~") return std::pair{true, std::uint16_t{0x7E}};
  if (name == "\u0451") return std::pair{true, std::uint16_t{0x451}};
  if (const auto f = function_key(name)) return std::pair{false, *f};
  for (const auto& key : named_keys) {
    if (key.name == name) return std::pair{false, key.vk};
  }
  return std::nullopt;
}

}  // namespace

Result<Hotkey> parse_hotkey(std::string_view text) {
  Hotkey hotkey;
  bool has_key = false;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    const std::string_view part =
        trimmed(text.substr(start, plus == std::string_view::npos ? text.npos : plus - start));
    const std::string name = lowered(part);
    if (const std::uint32_t flag = modifier_of(name)) {
      hotkey.modifiers |= flag;
    } else if (has_key) {
      return fail(fill(translate("“{text}” has two keys, and one is needed, with Ctrl, Shift, Alt "
                                 "or Win."),
                       {{"{text}", text}}));
    } else if (const auto key = key_of(name)) {
      hotkey.key_left_of_1 = key->first;
      hotkey.vk = key->second;
      has_key = true;
    } else {
      return fail(fill(translate("The key “{part}” in “{text}” is unknown."),
                       {{"{part}", part}, {"{text}", text}}));
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (!has_key) return fail(fill(translate("“{text}” has no key itself."), {{"{text}", text}}));
  return hotkey;
}

std::string hotkey_taken_message(std::string_view text) {
  return fill(translate("Another program has taken {}."), {{"{}", text}});
}

}  // namespace tessivo

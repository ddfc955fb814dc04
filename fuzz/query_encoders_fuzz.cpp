// Arbitrary texts and bytes through the encoders that put them into pages and scripts: a
// string literal reads back as JSON to its text, leaves no control character or line
// separator raw, and in its inline-script form no "<"; escaped HTML holds no markup character
// and unescapes to its text; base64 and percent-encoding decode back to their bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "query/encoders.h"
#include "shell/address.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_literal(const std::string& literal, const std::string& text, bool inline_form) {
  const auto parsed = nlohmann::json::parse(literal, nullptr, false);
  check(parsed.is_string() && parsed.get<std::string>() == text);
  for (const unsigned char ch : literal) check(ch >= 0x20 && (!inline_form || ch != '<'));
  check(literal.find("\u2028") == std::string::npos && literal.find("\u2029") == std::string::npos);
}

std::string html_unescape(std::string_view html) {
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    bool replaced = false;
    for (const auto& [entity, ch] : {std::pair{"&amp;", '&'}, std::pair{"&quot;", '"'},
                                     std::pair{"&lt;", '<'}, std::pair{"&gt;", '>'}}) {
      if (html.substr(i).starts_with(entity)) {
        out.push_back(ch);
        i += std::string_view(entity).size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(html[i++]);
  }
  return out;
}

int value_of(char ch, std::string_view digits) {
  const auto at = digits.find(ch);
  check(at != std::string_view::npos);
  return int(at);
}

std::string base64_decode(std::string_view text) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  check(text.size() % 4 == 0);
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      check(i + 2 >= text.size());
      continue;
    }
    bits = bits << 6 | uint32_t(value_of(text[i], alphabet));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(char(bits >> count));
    }
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    check(i + 2 < text.size());
    out.push_back(char(value_of(text[i + 1], hex) * 16 + value_of(text[i + 2], hex)));
    i += 2;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Literals carry texts, which are always UTF-8: broken sequences become U+FFFD first.
  const std::string text = tessivo::to_utf8(tessivo::to_utf16(bytes));
  check_literal(tessivo::js_string_literal(text), text, false);
  check_literal(tessivo::inline_script_string_literal(text), text, true);

  const std::string html = tessivo::html_escape(bytes);
  check(html.find_first_of("<>\"") == std::string::npos && html_unescape(html) == bytes);

  check(base64_decode(tessivo::base64_encode(std::span(data, size))) == bytes);
  const std::string encoded = tessivo::percent_encode(bytes);
  for (const char ch : encoded) {
    check((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
          std::string_view("-._~%").find(ch) != std::string_view::npos);
  }
  check(percent_decode(encoded) == bytes);
  return 0;
}

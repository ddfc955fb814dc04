#include "query/encoders.h"

#include <array>

namespace tessivo {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two base64 characters for each 12 bits, so that three bytes take two look-ups.
const std::array<char[2], 4096>& pairs() {
  static const auto table = [] {
    std::array<char[2], 4096> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      t[i][0] = kAlphabet[i >> 6];
      t[i][1] = kAlphabet[i & 63];
    }
    return t;
  }();
  return table;
}

void append_unicode_escape(std::string& out, uint32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 15]);
}

std::string string_literal(std::string_view text, bool escape_less_than) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    switch (b) {
      case '\\':
        out += "\\\\";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '<':
        if (escape_less_than) {
          append_unicode_escape(out, '<');
          continue;
        }
        break;
      case 0xE2:  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
          append_unicode_escape(out, 0x2000 | (static_cast<unsigned char>(text[i + 2]) - 0x80));
          i += 2;
          continue;
        }
        break;
      default:
        if (b < 0x20) {
          append_unicode_escape(out, b);
          continue;
        }
    }
    out.push_back(text[i]);
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(ch);
    }
  }
  return out;
}

std::string base64_encode(std::span<const uint8_t> bytes) {
  const auto& table = pairs();
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* to = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, to += 4) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    const char* high = table[v >> 12];
    const char* low = table[v & 0xFFF];
    to[0] = high[0], to[1] = high[1], to[2] = low[0], to[3] = low[1];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    to[0] = kAlphabet[v >> 18];
    to[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) to[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::string js_string_literal(std::string_view text) { return string_literal(text, false); }

std::string inline_script_string_literal(std::string_view text) {
  return string_literal(text, true);
}

}  // namespace tessivo

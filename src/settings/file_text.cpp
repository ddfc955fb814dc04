#include "settings/file_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/utf.h"
#include "settings/file_comments.h"
#include "settings/record_reader.h"

namespace tessivo {
namespace {

void append_u_escape(std::string& out, char32_t c) {
  constexpr char digits[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
}

std::string quoted_name(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string flag(bool value) { return value ? "true" : "false"; }

std::string place_text(Place place) {
  return "{ side = " + quoted_name(enum_name(place.side)) +
         ", align = " + quoted_name(enum_name(place.align)) + " }";
}

std::string colors_text(const std::vector<std::string>& colors) {
  std::string out = "[";
  for (std::size_t i = 0; i < colors.size(); ++i) {
    if (i > 0) out += ", ";
    out += quote_toml_string(colors[i]);
  }
  return out + "]";
}

class Writer {
 public:
  explicit Writer(Language language) : language_(language) {}

  void comment(std::size_t block) {
    out_ += translate(language_, FILE_COMMENTS[block]);
    out_ += '\n';
  }
  void line(std::string_view text) {
    out_ += text;
    out_ += '\n';
  }
  void key(std::string_view name, std::string_view value) {
    out_ += name;
    out_ += " = ";
    line(value);
  }
  void blank() { out_ += '\n'; }
  std::string take() { return std::move(out_); }

 private:
  Language language_;
  std::string out_;
};

void write_top(Writer& w, const Settings& s) {
  w.comment(0);
  w.blank();
  const auto top = [&](std::size_t block, std::string_view name, std::string_view value) {
    w.comment(block);
    w.key(name, value);
    w.blank();
  };
  top(1, "hotkey", quote_toml_string(s.hotkey));
  top(2, "language", quoted_name(s.language ? LANGUAGES[*s.language].code : "auto"));
  top(3, "autostart", flag(s.autostart));
  top(4, "autoupdate", flag(s.autoupdate));
  top(5, "privacy_filter", flag(s.privacy_filter));
  top(6, "listening_sound", flag(s.listening_sound));
  top(7, "colors", colors_text(s.colors));
  top(8, "width", width_text(s.width));
  // Without [[buttons]] the reader would bring back the default buttons; an empty list can
  // only be written as a key of the top level, which ends here.
  if (s.buttons.empty()) {
    w.key("buttons", "[]");
    w.blank();
  }
}

void write_tables(Writer& w, const Settings& s) {
  w.line("[save]");
  w.comment(9);
  w.key("ask", flag(s.save.ask));
  w.comment(10);
  w.key("copy", flag(s.save.copy));
  w.comment(11);
  w.key("folder", quote_toml_string(s.save.folder));
  w.comment(12);
  w.key("name", quote_toml_string(s.save.name));
  w.blank();
  w.comment(13);
  w.line("[panels]");
  w.comment(14);
  w.key("tools", place_text(s.panels.tools));
  w.comment(15);
  w.key("queries", place_text(s.panels.queries));
  w.comment(16);
  w.key("first", quoted_name(enum_name(s.panels.first)));
  w.blank();
}

void write_buttons(Writer& w, const std::vector<QueryButton>& buttons) {
  w.comment(17);
  for (const QueryButton& b : buttons) {
    w.blank();
    w.line("[[buttons]]");
    w.key("name", quote_toml_string(b.name));
    w.key("mode", quoted_name(enum_name(b.mode)));
    if (!b.prompt.empty()) w.key("prompt", quote_toml_string(b.prompt));
    if (b.key) w.key("key", quote_toml_string(*b.key));
    if (b.icon) w.key("icon", quoted_name(enum_name(*b.icon)));
  }
}

}  // namespace

std::string quote_toml_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) {
          append_u_escape(out, c);
        } else {
          append_utf8(out, c);
        }
    }
  }
  return out + "\"";
}

std::string width_text(float width) {
  // TOML has words for these; a checked record never holds them, but the file must read back.
  if (std::isnan(width)) return "nan";
  if (std::isinf(width)) return width > 0 ? "inf" : "-inf";
  char buffer[128];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, width, std::chars_format::fixed);
  // The reader goes through a double; for the rare float whose shortest decimal rounds
  // differently that way, the double's own shortest decimal, exactly this float, is written.
  if (settings_reading::nearest_f32(
          std::strtod(std::string(buffer, result.ptr).c_str(), nullptr)) != width) {
    result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(width),
                           std::chars_format::fixed);
  }
  std::string text(buffer, result.ptr);
  // A whole number beyond the TOML integers would not read back as an integer: keep it a float.
  constexpr float integer_limit = 18446744073709551616.0f;  // 2^64
  const bool whole = std::trunc(width) == width;
  if (whole && (width >= integer_limit || width < -integer_limit / 2)) text += ".0";
  return text;
}

std::string settings_file_text(const Settings& settings) {
  Writer w(current_language.load());
  write_top(w, settings);
  write_tables(w, settings);
  write_buttons(w, settings.buttons);
  return w.take();
}

}  // namespace tessivo

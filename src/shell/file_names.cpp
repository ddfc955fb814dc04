#include "shell/file_names.h"

#include <cstdint>
#include <cstdio>

#include "base/white_space.h"

namespace tessivo {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

std::string date_text(const LocalTime& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buffer;
}

std::string time_text(const LocalTime& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d", t.hour, t.minute, t.second);
  return buffer;
}

}  // namespace

std::string expand_name_template(std::string_view name_template, const LocalTime& now) {
  std::string name(name_template);
  replace_all(name, "{date}", date_text(now));
  replace_all(name, "{time}", time_text(now));
  return std::string(trim_white_space(sanitize_file_name(name)));
}

std::string sanitize_file_name(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        c = '-';
        break;
      default:
        break;
    }
  }
  return out;
}

std::string unique_file_name(std::string_view stem, std::string_view extension,
                             const NameTaken& taken) {
  std::string name = std::string(stem) + "." + std::string(extension);
  for (std::uint64_t n = 2; taken(name); ++n) {
    name = std::string(stem) + " (" + std::to_string(n) + ")." + std::string(extension);
  }
  return name;
}

}  // namespace tessivo

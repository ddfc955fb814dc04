#include "text/fill.h"

#include <vector>

namespace tessivo {

std::string fill(std::string_view text, std::initializer_list<Placeholder> values) {
  std::vector<std::string_view> positional;
  for (const auto& p : values) {
    if (p.name == "{}") positional.push_back(p.value);
  }
  std::size_t next_positional = 0;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      const std::string_view rest = text.substr(i);
      if (rest.starts_with("{}") && next_positional < positional.size()) {
        out += positional[next_positional++];
        i += 2;
        continue;
      }
      bool replaced = false;
      for (const auto& p : values) {
        if (p.name != "{}" && !p.name.empty() && rest.starts_with(p.name)) {
          out += p.value;
          i += p.name.size();
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += text[i++];
  }
  return out;
}

std::string fill_markers(std::string_view text, std::initializer_list<Placeholder> values) {
  std::size_t size = text.size();
  for (const auto& p : values) size += p.value.size();
  std::string out;
  out.reserve(size);
  std::size_t i = 0;
  for (;;) {
    const std::size_t at = text.find("@@", i);
    if (at == std::string_view::npos) break;
    out.append(text.substr(i, at - i));
    const std::string_view rest = text.substr(at);
    const Placeholder* hit = nullptr;
    for (const auto& p : values) {
      if (p.name.size() > 2 && rest.starts_with(p.name)) {
        hit = &p;
        break;
      }
    }
    if (hit) {
      out.append(hit->value);
      i = at + hit->name.size();
    } else {
      out.push_back('@');
      i = at + 1;
    }
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace tessivo

#include "query/page_message.h"

#include "query/google.h"

namespace tessivo {

PageMessage parse_page_message(std::string_view text) {
  using M = PageMessage;
  if (text == "ready") return {M::Ready{}};
  if (text == "listening") return {M::Listening{}};
  if (text == "silent") return {M::Silent{}};
  if (text == "sent") return {M::Sent{}};
  const auto rest = [&](std::string_view prefix) {
    return std::string(text.substr(prefix.size()));
  };
  if (text.starts_with("heard:")) return {M::Heard{rest("heard:")}};
  if (text.starts_with("partial:")) return {M::Answer{rest("partial:"), false}};
  if (text.starts_with("answer:")) return {M::Answer{rest("answer:"), true}};
  if (text.starts_with("show:")) return {M::Show{rest("show:")}};
  return {M::Failed{std::string(text)}};
}

bool is_empty_ai_mode_page(std::string_view address) {
  const std::string prefix = "https://" + std::string(kSearchHost) + "/search?";
  if (!address.starts_with(prefix)) return false;
  std::string_view query = address.substr(prefix.size());
  bool ai_mode = false;
  for (;;) {
    const std::size_t cut = query.find('&');
    const std::string_view piece = query.substr(0, cut);
    if (piece.starts_with("q=")) return false;
    if (piece == "udm=50") ai_mode = true;
    if (cut == std::string_view::npos) break;
    query.remove_prefix(cut + 1);
  }
  return ai_mode;
}

}  // namespace tessivo

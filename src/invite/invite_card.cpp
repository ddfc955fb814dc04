#include "invite/invite_card.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/text.h"

namespace tessivo {
namespace {

constexpr std::int32_t kOpenWidth = 380;
constexpr std::int32_t kOpenHeight = 150;
constexpr std::int64_t kMargin = 12;

std::int32_t clamp32(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

// A box of that size against the corner the taskbar is nearest to, `margin` inside, then kept
// within the work area.
IntRect corner_box(const IntRect& work, std::optional<TaskbarEdge> taskbar, std::int64_t width,
                   std::int64_t height, std::int64_t margin) {
  const std::int64_t cx =
      std::clamp<std::int64_t>(width, 0, std::max<std::int64_t>(0, work.width()));
  const std::int64_t cy =
      std::clamp<std::int64_t>(height, 0, std::max<std::int64_t>(0, work.height()));
  std::int64_t left = std::int64_t{work.right} - cx - margin;
  std::int64_t top = std::int64_t{work.bottom} - cy - margin;
  if (taskbar == TaskbarEdge::left) left = std::int64_t{work.left} + margin;
  if (taskbar == TaskbarEdge::top) top = std::int64_t{work.top} + margin;
  left =
      std::clamp<std::int64_t>(left, work.left, std::max<std::int64_t>(work.left, work.right - cx));
  top = std::clamp<std::int64_t>(top, work.top, std::max<std::int64_t>(work.top, work.bottom - cy));
  return {clamp32(left), clamp32(top), clamp32(left + cx), clamp32(top + cy)};
}

}  // namespace

IntRect invite_box_at_open(const IntRect& work_area, std::optional<TaskbarEdge> taskbar) {
  return corner_box(work_area, taskbar, kOpenWidth, kOpenHeight, kMargin);
}

std::int32_t invite_page_number(const nlohmann::json* value, std::int32_t missing) {
  if (!value || !value->is_number()) return missing;
  if (value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      return clamp32(std::int64_t(std::min<std::uint64_t>(
          value->get<std::uint64_t>(), std::uint64_t(std::numeric_limits<std::int64_t>::max()))));
    }
    return clamp32(value->get<std::int64_t>());
  }
  const double d = value->get<double>();
  if (std::isnan(d)) return 0;
  const double up = std::ceil(d);
  if (up >= double(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (up <= double(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(up);
}

IntRect invite_box_after_size(const IntRect& work_area, std::optional<TaskbarEdge> taskbar,
                              std::uint32_t window_dpi, const nlohmann::json& message) {
  const std::int64_t dpi = window_dpi < 97 ? 96 : window_dpi;
  const auto member = [&](const char* name) -> const nlohmann::json* {
    if (!message.is_object()) return nullptr;
    const auto it = message.find(name);
    return it == message.end() ? nullptr : &*it;
  };
  const std::int64_t width = std::max(0, invite_page_number(member("width"), kOpenWidth));
  const std::int64_t height = std::max(0, invite_page_number(member("height"), kOpenHeight));
  return corner_box(work_area, taskbar, dpi * width / 96, dpi * height / 96, dpi * kMargin / 96);
}

std::string invite_speech(std::string_view language, const nlohmann::json& texts,
                          bool right_to_left) {
  const nlohmann::json speech = {
      {"language", language}, {"rightToLeft", right_to_left}, {"texts", texts}};
  const std::string text = speech.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string current_invite_speech() {
  const Language language = current_language.load();
  return invite_speech(LANGUAGES[language].code, translation_section("invite"),
                       is_right_to_left(language));
}

std::string invite_document(std::string_view page, std::string_view speech) {
  constexpr std::string_view kMarker = "{{speech}}";
  const auto at = page.find(kMarker);
  if (at == std::string_view::npos) return std::string(page);
  std::string out(page.substr(0, at));
  out += speech;
  out += page.substr(at + kMarker.size());
  return out;
}

StartInvite start_invite(bool signed_in, bool chain_window_open) {
  if (signed_in) return StartInvite::none;
  return chain_window_open ? StartInvite::pending : StartInvite::open_now;
}

}  // namespace tessivo

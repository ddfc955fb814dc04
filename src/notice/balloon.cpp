#include "notice/balloon.h"

#include "base/utf.h"

namespace tessivo {

std::u16string units_for_field(std::string_view text, std::size_t capacity) {
  std::u16string units = to_utf16(text);
  const std::size_t room = capacity == 0 ? 0 : capacity - 1;
  if (units.size() > room) units.resize(room);
  return units;
}

BalloonFields balloon_fields(std::string_view title, std::string_view text, bool is_error,
                             bool has_large_icon) {
  BalloonFields fields;
  fields.title = units_for_field(title, kBalloonTitleCapacity);
  fields.text = units_for_field(text, kBalloonTextCapacity);
  if (is_error) {
    fields.flags = kBalloonWarning;
  } else if (has_large_icon) {
    fields.flags = kBalloonUser | kBalloonNoSound | kBalloonLargeIcon;
    fields.uses_large_icon = true;
  } else {
    fields.flags = kBalloonInfo | kBalloonNoSound;
  }
  return fields;
}

std::string notice_line(std::string_view title, std::string_view text) {
  std::string line;
  line.reserve(title.size() + text.size() + 3);
  line.append(title).append(": ").append(text).push_back('\n');
  return line;
}

}  // namespace tessivo

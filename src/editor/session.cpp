#include "editor/session.h"

#include <algorithm>
#include <utility>

namespace tessivo {

Result<EditorSession> EditorSession::freeze(EditorHost& host,
                                            std::shared_ptr<const Settings> settings,
                                            uint64_t remembered_colour,
                                            std::optional<float> remembered_width) {
  auto frozen = host.grab_screen();
  if (!frozen) return std::unexpected(frozen.error());
  const int32_t width = int32_t(std::min<uint32_t>(frozen->image.width, INT32_MAX));
  const int32_t height = int32_t(std::min<uint32_t>(frozen->image.height, INT32_MAX));
  auto canvas = host.create_surface(width, height);
  if (!canvas) return std::unexpected(canvas.error());

  EditorSession session;
  session.frozen = std::move(*frozen);
  session.bounds = {0, 0, width, height};
  session.canvas = std::move(*canvas);
  session.palette = parse_colors(settings->colors);
  if (session.palette.empty()) session.palette.push_back(kFallbackColour);
  session.colour_index = std::min<uint64_t>(remembered_colour, session.palette.size() - 1);
  session.width = remembered_width.value_or(settings->width);
  session.settings = std::move(settings);
  return session;
}

bool EditorSession::is_idle() const {
  return !pending_query && hold.kind == HoldKind::None && !spoken_question && busy.is_none();
}

bool EditorSession::has_normal_selection() const {
  return selection.has_region() && !click_to_window_pending();
}

bool EditorSession::click_to_window_pending() const {
  if (!snap_candidate || selection_drag.is_none()) return false;
  return !selection.valid || (selection.rect.width() <= 4 && selection.rect.height() <= 4);
}

}  // namespace tessivo

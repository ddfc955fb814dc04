#include "capture/snap_filter.h"

namespace tessivo {
namespace {

bool is_desktop_class(const std::u16string& name) {
  return name == u"Progman" || name == u"WorkerW";
}

bool is_fully_transparent(WindowProbe& window) {
  const auto attributes = window.layered_attributes();
  // A window whose attributes cannot be read is kept.
  return attributes && (attributes->flags & kLayeredAlpha) && attributes->alpha == 0;
}

}  // namespace

std::optional<IntRect> snap_window_rect(WindowProbe& window) {
  if (!window.is_visible() || window.is_iconic()) return std::nullopt;
  const uint32_t style = window.extended_style();
  if (style & (kExToolWindow | kExTransparent)) return std::nullopt;
  if ((style & kExLayered) && is_fully_transparent(window)) return std::nullopt;
  if (window.cloaked() != 0) return std::nullopt;
  if (is_desktop_class(window.class_name())) return std::nullopt;
  if (auto bounds = window.extended_frame_bounds()) return bounds;
  return window.window_rect();
}

}  // namespace tessivo

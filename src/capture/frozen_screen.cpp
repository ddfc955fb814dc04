#include "capture/frozen_screen.h"

#include <algorithm>
#include <limits>

namespace tessivo {
namespace {

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Windows thinner than this are slivers nobody means to select.
constexpr int64_t kMinSnapSize = 8;

}  // namespace

Monitor monitor_at(std::span<const Monitor> monitors, int32_t x, int32_t y) {
  for (const Monitor& m : monitors) {
    if (m.rect().contains(x, y)) return m;
  }
  return monitors.empty() ? Monitor{} : monitors.front();
}

std::optional<IntRect> window_at(std::span<const IntRect> windows, int32_t x, int32_t y) {
  for (const IntRect& w : windows) {
    if (w.contains(x, y)) return w;
  }
  return std::nullopt;
}

IntPoint FrozenScreen::from_screen(int32_t screen_x, int32_t screen_y) const {
  return {saturate(int64_t{screen_x} - origin_x), saturate(int64_t{screen_y} - origin_y)};
}

IntRect FrozenScreen::screen_rect() const {
  return {origin_x, origin_y, saturate(int64_t{origin_x} + image.width),
          saturate(int64_t{origin_y} + image.height)};
}

Monitor monitor_in_image(const IntRect& screen_rect, const VirtualScreen& screen, uint32_t dpi_x) {
  return {saturate(int64_t{screen_rect.left} - screen.x),
          saturate(int64_t{screen_rect.top} - screen.y),
          saturate(int64_t{screen_rect.right} - screen.x),
          saturate(int64_t{screen_rect.bottom} - screen.y), static_cast<float>(dpi_x) / 96.0f};
}

std::vector<Monitor> monitors_or_whole(std::vector<Monitor> listed, const VirtualScreen& screen) {
  if (listed.empty()) listed.push_back({0, 0, screen.width, screen.height, 1.0f});
  return listed;
}

std::optional<IntRect> window_rect_in_screen(const IntRect& r, const VirtualScreen& screen) {
  const int64_t left = std::max<int64_t>(int64_t{r.left} - screen.x, 0);
  const int64_t right = std::min<int64_t>(int64_t{r.right} - screen.x, screen.width);
  if (right - left < kMinSnapSize) return std::nullopt;
  const int64_t top = std::max<int64_t>(int64_t{r.top} - screen.y, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{r.bottom} - screen.y, screen.height);
  if (bottom - top < kMinSnapSize) return std::nullopt;
  // Both ends now lie within [0, width] and [0, height].
  return IntRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                 static_cast<int32_t>(bottom)};
}

}  // namespace tessivo

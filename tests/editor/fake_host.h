#pragma once
// A host for the editor without a window: it hands out a prepared frozen screen and a back
// buffer of plain memory, and records what the editor asks of it. Its timers run on a fake
// clock that the test advances.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_host.h"

namespace tessivo::test {

struct TextLog {
  std::vector<ChromeText> drawn;
  int flushes = 0;
  bool measure_fails = false;
  // Drawn texts also fill their measured box, centred in their rectangle, in their colour, so
  // that where a text lands shows in the pixels.
  bool paint_boxes = false;
};

// Texts measure 6 px a byte and the font size plus 2 high.
inline TextSize fake_text_size(std::string_view text, int32_t size) {
  return {int32_t(text.size()) * 6, size + 2};
}

class FakeSurface final : public EditorSurface {
 public:
  FakeSurface(Pixmap pixels, TextLog& log) : pixels_(std::move(pixels)), log_(&log) {}
  std::optional<PixmapView> pixels() override { return pixels_.view(); }
  void flush() override { ++log_->flushes; }
  std::optional<TextSize> measure_text(std::string_view text, int32_t size) override {
    if (log_->measure_fails) return std::nullopt;
    return fake_text_size(text, size);
  }
  void draw_text(const ChromeText& text) override {
    log_->drawn.push_back(text);
    if (log_->paint_boxes) paint_box(text);
  }

  Pixmap& pixmap() { return pixels_; }

 private:
  void paint_box(const ChromeText& text) {
    const TextSize size = fake_text_size(text.text, text.size);
    const int64_t x = text.rect.left + (text.rect.width() - size.width) / 2;
    const int64_t y = text.rect.top + (text.rect.height() - size.height) / 2;
    const uint8_t bgra[4] = {uint8_t(text.colour >> 16), uint8_t(text.colour >> 8),
                             uint8_t(text.colour), 255};
    for (int64_t py = std::max<int64_t>(y, 0);
         py < std::min<int64_t>(y + size.height, pixels_.height()); ++py) {
      for (int64_t px = std::max<int64_t>(x, 0);
           px < std::min<int64_t>(x + size.width, pixels_.width()); ++px) {
        std::memcpy(pixels_.data() + (py * pixels_.width() + px) * 4, bgra, 4);
      }
    }
  }

  Pixmap pixels_;
  TextLog* log_;
};

// Pixel (x, y) of the fake screen: blue x, green y (both modulo 256), red 200, opaque.
inline void fake_pixel(uint8_t* p, int32_t x, int32_t y) {
  p[0] = uint8_t(x);
  p[1] = uint8_t(y);
  p[2] = 200;
  p[3] = 255;
}

inline FrozenScreen fake_screen(int32_t width, int32_t height, std::vector<Monitor> monitors,
                                std::vector<IntRect> windows, int32_t origin_x = 0,
                                int32_t origin_y = 0) {
  FrozenScreen f;
  f.image = Image::blank(uint32_t(width), uint32_t(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      fake_pixel(f.image.pixels.data() + (std::size_t(y) * width + x) * 4, x, y);
    }
  }
  f.monitors = std::move(monitors);
  f.windows = std::move(windows);
  f.origin_x = origin_x;
  f.origin_y = origin_y;
  return f;
}

class FakeHost final : public EditorHost {
 public:
  FrozenScreen screen;
  std::optional<Error> grab_error;
  std::optional<Error> surface_error;
  int grabs = 0;
  TextLog texts;
  FakeSurface* surface = nullptr;  // the last one made

  std::vector<std::pair<std::string, std::string>> errors;
  uint64_t now = 0;
  std::map<uint32_t, uint64_t> timers;  // armed timers and when they fire
  std::vector<uint32_t> killed;
  std::vector<IntRect> invalidated;
  bool captured = false;
  int releases = 0;
  std::optional<EditorCursor> cursor;
  std::optional<IntPoint> cursor_screen = IntPoint{0, 0};
  std::set<uint32_t> keys;
  int hides = 0;
  std::optional<float> download_fraction;

  Result<FrozenScreen> grab_screen() override {
    ++grabs;
    if (grab_error) return std::unexpected(*grab_error);
    return screen;
  }
  Result<std::unique_ptr<EditorSurface>> create_surface(int32_t width, int32_t height) override {
    if (surface_error) return std::unexpected(*surface_error);
    auto pixmap = Pixmap::create(width, height);
    if (!pixmap) return std::unexpected(Error::message("no memory"));
    auto made = std::make_unique<FakeSurface>(std::move(*pixmap), texts);
    surface = made.get();
    return std::unique_ptr<EditorSurface>(std::move(made));
  }
  void notify_error(std::string_view title, std::string_view text) override {
    errors.emplace_back(title, text);
  }
  void set_timer(uint32_t id, uint32_t milliseconds) override { timers[id] = now + milliseconds; }
  void kill_timer(uint32_t id) override {
    timers.erase(id);
    killed.push_back(id);
  }
  void invalidate(const IntRect& area) override { invalidated.push_back(area); }
  void capture_mouse() override { captured = true; }
  void release_mouse() override {
    captured = false;
    ++releases;
  }
  void set_cursor(EditorCursor c) override { cursor = c; }
  std::optional<IntPoint> cursor_position() override { return cursor_screen; }
  bool key_down(uint32_t virtual_key) override { return keys.contains(virtual_key); }
  void hide() override { ++hides; }
  std::optional<float> model_download_fraction() override { return download_fraction; }

  // Moves the clock on, firing every timer that falls due on the way, in time order.
  void advance(Editor& editor, uint64_t milliseconds) {
    const uint64_t end = now + milliseconds;
    for (;;) {
      auto next = timers.end();
      for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second <= end && (next == timers.end() || it->second < next->second)) next = it;
      }
      if (next == timers.end()) break;
      now = next->second;
      const uint32_t id = next->first;
      const uint64_t due = next->second;
      editor.timer(id);  // the editor kills it first, as a real timer's handler does
      if (auto still = timers.find(id); still != timers.end() && still->second == due) {
        ADD_FAILURE() << "timer " << id << " was not killed when it fired";
        timers.erase(still);
      }
    }
    now = end;
  }

  IntRect last_invalidated() const { return invalidated.empty() ? IntRect{} : invalidated.back(); }
};

}  // namespace tessivo::test

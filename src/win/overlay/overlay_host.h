#pragma once
// The editor's host on the overlay window, and the session's back buffer: a GDI canvas as large
// as the virtual screen with the fonts its texts are drawn in.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "editor/editor_host.h"
#include "win/gdi/gdi.h"

namespace tessivo::win {

class GdiSurface final : public EditorSurface {
 public:
  static Result<std::unique_ptr<GdiSurface>> create(int32_t width, int32_t height);

  std::optional<PixmapView> pixels() override;
  void flush() override;
  std::optional<TextSize> measure_text(std::string_view text, int32_t size) override;
  void draw_text(const ChromeText& text) override;

  HDC dc() const { return canvas_.dc(); }
  int32_t width() const { return canvas_.width(); }
  int32_t height() const { return canvas_.height(); }
  const GdiCanvas& canvas() const { return canvas_; }
  // The UI font of that pixel size and weight, made on first use and kept with the surface;
  // null (and a line on the error stream) when it cannot be made.
  HFONT text_font(int32_t size, bool semibold);

 private:
  explicit GdiSurface(GdiCanvas canvas) : canvas_(std::move(canvas)) {}

  struct CachedFont {
    int32_t size;
    bool semibold;
    UniqueFont font;
  };
  GdiCanvas canvas_;
  std::vector<CachedFont> fonts_;  // deleted before the canvas
};

class OverlayHost final : public EditorHost {
 public:
  explicit OverlayHost(HWND window) : window_(window) {}
  HWND window() const { return window_; }

  // Makes the session's back buffer before the grab, which blits the screen into it (the first
  // paint covers it whole) and brings its pages in meanwhile; create_surface hands it over.
  Result<FrozenScreen> grab_screen() override;
  Result<std::unique_ptr<EditorSurface>> create_surface(int32_t width, int32_t height) override;
  // Drops a back buffer made for a grab that no session took, so that no screen-sized buffer
  // outlives the freeze it was made for.
  void drop_unused_surface() { made_for_grab_.reset(); }
  void notify_error(std::string_view title, std::string_view text) override;
  void set_timer(uint32_t id, uint32_t milliseconds) override;
  void kill_timer(uint32_t id) override;
  void invalidate(const IntRect& area) override;
  void capture_mouse() override;
  void release_mouse() override;
  void set_cursor(EditorCursor cursor) override;
  std::optional<IntPoint> cursor_position() override;
  bool key_down(uint32_t virtual_key) override;
  void hide() override;

 private:
  HWND window_;
  std::unique_ptr<GdiSurface> made_for_grab_;
};

}  // namespace tessivo::win

#pragma once
// The editor's host on the overlay window, and the session's back buffer: a GDI canvas as large
// as the virtual screen with the fonts its texts are drawn in. The host's ways out are the
// clipboard, the shell's dialog and names, the shared file calls, the notices and the recorder;
// a query's are its threads, the browser windows, the answer card and the default browser.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
  Result<void> start_text_reading(Image picture, uint64_t run) override;
  Result<void> copy_text(std::string_view text) override;
  Result<void> start_masking(Image picture, const IntRect& selection, uint64_t run) override;

  Result<void> copy_image_to_clipboard(const Image& picture) override;
  LocalTime local_time() override;
  std::u16string default_screenshot_folder() override;
  std::optional<std::u16string> save_file_dialog(std::u16string_view folder, std::string_view name,
                                                 std::string_view extension) override;
  Result<void> create_folders(std::u16string_view folder) override;
  std::u16string unique_file_path(std::u16string_view folder, std::string_view stem,
                                  std::string_view extension) override;
  Result<void> create_new_file(std::u16string_view path, std::span<const uint8_t> bytes) override;
  Result<void> replace_file(std::u16string_view path, std::span<const uint8_t> bytes) override;
  void notify_screenshot_saved(std::u16string_view path, bool copied) override;
  int32_t recording_time_label_width(float scale) override;
  void start_recording(const IntRect& region, const IntRect& panel, const IntRect& monitor,
                       float scale) override;
  std::optional<float> model_download_fraction() override;

  Result<TextMask> render_text_mask(std::string_view text, int32_t pixel_height, int32_t margin,
                                    std::size_t caret) override;
  void enable_input_method(bool enabled) override;
  void move_composition_window(int32_t x, int32_t y) override;
  std::optional<std::string> clipboard_text() override;
  void print_error_line(std::string_view text) override;
  Result<void> start_query_thread(Image picture, QueryButton button, uint64_t request) override;
  Result<void> start_voice_question_thread(Image picture, uint64_t request) override;
  Result<void> open_query_in_browser(std::string_view address, QueryRequest request,
                                     std::optional<IntRect> selection) override;
  Result<void> open_in_default_browser(std::string_view html) override;
  Result<void> shell_open(std::string_view target) override;
  void card_create(const IntRect& selection) override;
  void close_card() override;
  void stop_voice_question() override;
  void abort_voice_question() override;
  void play_listening_sound() override;
  bool key_down_now(uint32_t virtual_key) override;
  bool mouse_buttons_swapped() override;

 private:
  WindowHandle handle() const { return reinterpret_cast<WindowHandle>(window_); }
  HWND window_;
  std::unique_ptr<GdiSurface> made_for_grab_;
};

}  // namespace tessivo::win

#pragma once
// What the editor asks of the window it lives in. The editor itself is platform-neutral: it
// never calls the system, it asks its host to arm timers, repaint areas, capture the mouse,
// change the cursor, read keys and the cursor position, grab the screen and make the back
// buffer. The overlay window implements this on Win32; tests implement it with fakes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/rect.h"
#include "capture/frozen_screen.h"
#include "draw/pixmap.h"
#include "panel/panel.h"

namespace tessivo {

// The pointer shapes the editor shows.
enum class EditorCursor : uint8_t {
  Arrow,
  Cross,
  IBeam,
  SizeAll,
  SizeNwse,
  SizeNesw,
  SizeWe,
  SizeNs,
  Hand,
  AppStarting,
};

struct TextSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

// The back buffer of a session: a 32-bit picture as large as the frozen image, whose pixels the
// editor writes directly and into which the host draws text. It also keeps the session's
// fonts, so they live and die with it.
class EditorSurface {
 public:
  virtual ~EditorSurface() = default;
  // The pixels; nothing when the buffer cannot be viewed as a pixmap.
  virtual std::optional<PixmapView> pixels() = 0;
  // Finishes pending text drawing, so that the pixels can be written.
  virtual void flush() = 0;
  // A one-line text in the normal-weight font of that pixel size; nothing when the font
  // cannot be made.
  virtual std::optional<TextSize> measure_text(std::string_view text, int32_t size) = 0;
  // Draws the text in its font, skipping it when the font cannot be made.
  virtual void draw_text(const ChromeText& text) = 0;
};

// Virtual keys the editor reads (Windows' numbers).
inline constexpr uint32_t kKeyReturn = 0x0D;
inline constexpr uint32_t kKeyShift = 0x10;
inline constexpr uint32_t kKeyControl = 0x11;
inline constexpr uint32_t kKeyEscape = 0x1B;

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  // The whole virtual screen with its monitors and snap windows.
  virtual Result<FrozenScreen> grab_screen() = 0;
  virtual Result<std::unique_ptr<EditorSurface>> create_surface(int32_t width, int32_t height) = 0;
  // An error balloon (printed too); the texts are translated.
  virtual void notify_error(std::string_view title, std::string_view text) = 0;

  // Timer `id` fires once after `milliseconds`, unless armed again or killed first.
  virtual void set_timer(uint32_t id, uint32_t milliseconds) = 0;
  virtual void kill_timer(uint32_t id) = 0;
  // Repaints the area (image coordinates) at the next paint, without erasing it first.
  virtual void invalidate(const IntRect& area) = 0;
  virtual void capture_mouse() = 0;
  virtual void release_mouse() = 0;
  virtual void set_cursor(EditorCursor cursor) = 0;
  // The cursor in screen coordinates; nothing when it cannot be read.
  virtual std::optional<IntPoint> cursor_position() = 0;
  // Whether the key was down when the current message was sent.
  virtual bool key_down(uint32_t virtual_key) = 0;
  // Hides the overlay window.
  virtual void hide() = 0;

  // What the panels show of the rest of the program.
  // The privacy model's downloads: bytes done over bytes in all (0 while the total is 0) while
  // they are neither off nor finished; nothing when they are off or the model is ready.
  virtual std::optional<float> model_download_fraction() = 0;
};

}  // namespace tessivo

#pragma once
// Off-screen GDI drawing: a 32-bit canvas in a memory device context, the user interface's
// font, and text rendered into an anti-aliased coverage mask for the editor's own rasteriser.
// Each canvas and font belongs to the thread that created it.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "annotation/text_mask.h"
#include "base/error.h"
#include "base/unique.h"

namespace tessivo::win {

// A DIB section selected into a memory DC compatible with the screen: 4 bytes a pixel (blue,
// green, red, fourth byte), rows top-down, width x 4 bytes a row. Pixels that GDI draws reach
// `pixels()` only after GdiFlush.
//
// The canvas owns its DC and bitmap. GdiCanvas::destroy releases them; dropping a canvas that
// was not destroyed does the same, and destroying twice is harmless.
class GdiCanvas {
 public:
  // A canvas of width x height pixels (both at least 1), or the Windows error.
  static Result<GdiCanvas> create(int32_t width, int32_t height);
  // Selects the previous bitmap back into the DC, deletes the bitmap, then the DC.
  static void destroy(GdiCanvas& canvas);

  GdiCanvas() = default;
  GdiCanvas(GdiCanvas&& other) noexcept;
  GdiCanvas& operator=(GdiCanvas&& other) noexcept;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;
  ~GdiCanvas() { destroy(*this); }

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  // The bitmap that was selected into the DC before ours.
  HGDIOBJ previous() const { return previous_; }
  uint8_t* pixels() const { return pixels_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  std::size_t byte_size() const { return std::size_t(width_) * std::size_t(height_) * 4; }
  std::span<uint8_t> bytes() const { return {pixels_, byte_size()}; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint8_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Many GDI calls fail without setting an error code: the caller clears the last error before
// such a call, and `fallback` stands in when the call left none, so that a failure never reads
// as "The operation completed successfully".
Error gdi_error(DWORD fallback);

// The screen's device context (GetDC of no window), released when it goes.
class ScreenDc {
 public:
  ScreenDc();
  ~ScreenDc();
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// SRCCOPY | CAPTUREBLT: the screen's layered windows included.
inline constexpr DWORD kSrcCopyCaptureBlt = 0x40CC0020;

struct FontTraits {
  using type = HFONT;
  static type invalid() { return nullptr; }
  static void close(type h) { DeleteObject(h); }
};
using UniqueFont = Unique<FontTraits>;

// The user interface's typeface, "Segoe UI Variable Text", `pixel_height` pixels high as a
// character height (not a cell height), semibold (600) or normal (400), ClearType quality.
Result<UniqueFont> create_ui_font(int32_t pixel_height, bool semibold);

// DeleteObject on a font, brush or bitmap the caller holds; nothing for null.
void delete_gdi_object(HGDIOBJ handle);

// Renders UTF-8 text whose lines are separated by line feeds (a trailing line feed gives a last,
// empty line) in the UI font, semibold, `pixel_height` pixels high, white on black with
// grey-scale anti-aliasing, with `margin` pixels on every side, and places the caret at byte
// offset `caret` (the end of the text when it lies beyond it or inside a character). Each call
// makes and releases its own font and canvases. Fails with the Windows error of the failing
// call, or when the mask would be larger than a canvas can be.
Result<TextMask> render_text_mask(std::string_view text, int32_t pixel_height, int32_t margin,
                                  std::size_t caret);

}  // namespace tessivo::win

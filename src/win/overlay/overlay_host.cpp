#include "win/overlay/overlay_host.h"

#include <string>

#include "text/fill.h"
#include "win/app/notices.h"
#include "win/base/text.h"
#include "win/capture/capture.h"

namespace tessivo::win {
namespace {

const wchar_t* cursor_id(EditorCursor cursor) {
  switch (cursor) {
    case EditorCursor::Arrow:
      return IDC_ARROW;
    case EditorCursor::Cross:
      return IDC_CROSS;
    case EditorCursor::IBeam:
      return IDC_IBEAM;
    case EditorCursor::SizeAll:
      return IDC_SIZEALL;
    case EditorCursor::SizeNwse:
      return IDC_SIZENWSE;
    case EditorCursor::SizeNesw:
      return IDC_SIZENESW;
    case EditorCursor::SizeWe:
      return IDC_SIZEWE;
    case EditorCursor::SizeNs:
      return IDC_SIZENS;
    case EditorCursor::Hand:
      return IDC_HAND;
    case EditorCursor::AppStarting:
      return IDC_APPSTARTING;
  }
  return IDC_ARROW;
}

// Selects a font into a DC for as long as it lives.
class SelectedFont {
 public:
  SelectedFont(HDC dc, HFONT font) : dc_(dc), previous_(SelectObject(dc, font)) {}
  ~SelectedFont() { SelectObject(dc_, previous_); }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

std::optional<SIZE> extent(HDC dc, const std::wstring& text) {
  SIZE size{};
  if (!GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size)) return std::nullopt;
  return size;
}

}  // namespace

Result<std::unique_ptr<GdiSurface>> GdiSurface::create(int32_t width, int32_t height) {
  auto canvas = GdiCanvas::create(width, height);
  if (!canvas) return std::unexpected(canvas.error());
  return std::unique_ptr<GdiSurface>(new GdiSurface(std::move(*canvas)));
}

std::optional<PixmapView> GdiSurface::pixels() {
  return PixmapView::borrow(canvas_.pixels(), canvas_.width(), canvas_.height(),
                            ptrdiff_t{canvas_.width()} * 4);
}

void GdiSurface::flush() { GdiFlush(); }

HFONT GdiSurface::text_font(int32_t size, bool semibold) {
  for (const CachedFont& f : fonts_) {
    if (f.size == size && f.semibold == semibold) return f.font.get();
  }
  auto font = create_ui_font(size, semibold);
  if (!font) {
    print_error_line(fill("Could not create the font: {}", {{"{}", font.error().text()}}));
    return nullptr;
  }
  fonts_.push_back({size, semibold, std::move(*font)});
  return fonts_.back().font.get();
}

std::optional<TextSize> GdiSurface::measure_text(std::string_view text, int32_t size) {
  const HFONT font = text_font(size, false);
  if (!font) return std::nullopt;
  SelectedFont selected(dc(), font);
  const auto size_of = extent(dc(), wide(text));
  if (!size_of) return std::nullopt;
  return TextSize{int32_t(size_of->cx), int32_t(size_of->cy)};
}

void GdiSurface::draw_text(const ChromeText& t) {
  const HFONT font = text_font(t.size, t.semibold);
  if (!font) return;
  const std::wstring text = wide(t.text);
  SelectedFont selected(dc(), font);
  const SIZE size = extent(dc(), text).value_or(SIZE{});
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), COLORREF(t.colour & 0x00FFFFFFu));
  const int x = int((int64_t{t.rect.right} - t.rect.left - size.cx) / 2 + t.rect.left);
  const int y = int((int64_t{t.rect.bottom} - t.rect.top - size.cy) / 2 + t.rect.top);
  TextOutW(dc(), x, y, text.c_str(), int(text.size()));
}

Result<FrozenScreen> OverlayHost::grab_screen() {
  const VirtualScreen screen = virtual_screen();
  made_for_grab_.reset();
  // A buffer that cannot be made here is tried again, and its error reported, by
  // create_surface.
  if (auto surface = GdiSurface::create(screen.width, screen.height)) {
    made_for_grab_ = std::move(*surface);
  }
  auto frozen = win::grab_screen(screen, made_for_grab_ ? &made_for_grab_->canvas() : nullptr);
  if (!frozen) made_for_grab_.reset();
  return frozen;
}

Result<std::unique_ptr<EditorSurface>> OverlayHost::create_surface(int32_t width, int32_t height) {
  if (std::unique_ptr<GdiSurface> made = std::move(made_for_grab_)) {
    if (made->width() == width && made->height() == height) {
      return std::unique_ptr<EditorSurface>(std::move(made));
    }
  }
  auto surface = GdiSurface::create(width, height);
  if (!surface) return std::unexpected(surface.error());
  return std::unique_ptr<EditorSurface>(std::move(*surface));
}

void OverlayHost::notify_error(std::string_view title, std::string_view text) {
  win::notify_error(title, text);
}

void OverlayHost::set_timer(uint32_t id, uint32_t milliseconds) {
  SetTimer(window_, id, milliseconds, nullptr);
}

void OverlayHost::kill_timer(uint32_t id) { KillTimer(window_, id); }

void OverlayHost::invalidate(const IntRect& area) {
  const RECT r{area.left, area.top, area.right, area.bottom};
  InvalidateRect(window_, &r, FALSE);
}

void OverlayHost::capture_mouse() { SetCapture(window_); }

void OverlayHost::release_mouse() { ReleaseCapture(); }

void OverlayHost::set_cursor(EditorCursor cursor) {
  SetCursor(LoadCursorW(nullptr, cursor_id(cursor)));
}

std::optional<IntPoint> OverlayHost::cursor_position() {
  POINT p{};
  if (!GetCursorPos(&p)) return std::nullopt;
  return IntPoint{int32_t(p.x), int32_t(p.y)};
}

bool OverlayHost::key_down(uint32_t virtual_key) {
  return (GetKeyState(int(virtual_key)) & 0x8000) != 0;
}

void OverlayHost::hide() { ShowWindow(window_, SW_HIDE); }

}  // namespace tessivo::win

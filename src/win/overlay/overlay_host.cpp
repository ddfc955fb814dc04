#include "win/overlay/overlay_host.h"

#include <imm.h>

#include <string>

#include "text/fill.h"
#include "win/app/notices.h"
#include "win/base/error.h"
#include "win/base/files.h"
#include "win/base/text.h"
#include "win/browser/query_run.h"
#include "win/browser/query_threads.h"
#include "win/capture/capture.h"
#include "win/card/card.h"
#include "win/clipboard/clipboard.h"
#include "win/masking/masking.h"
#include "win/models/models.h"
#include "win/ocr/ocr_thread.h"
#include "win/record/record.h"
#include "win/shell/dialogs.h"
#include "win/shell/file_names.h"
#include "win/shell/open.h"
#include "win/shell/paths.h"
#include "win/shell/sound.h"

namespace tessivo::win {
namespace {

static_assert(kFileExistsCode == ERROR_FILE_EXISTS && kAlreadyExistsCode == ERROR_ALREADY_EXISTS);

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

Result<void> OverlayHost::start_text_reading(Image picture, uint64_t run) {
  return start_ocr_thread(std::move(picture), window_, run);
}

Result<void> OverlayHost::copy_text(std::string_view text) {
  return copy_text_to_clipboard(window_, text);
}

Result<void> OverlayHost::start_masking(Image picture, const IntRect& selection, uint64_t run) {
  return start_masking_thread(MaskJob{std::move(picture), selection, window_, run});
}

Result<void> OverlayHost::copy_image_to_clipboard(const Image& picture) {
  return win::copy_image_to_clipboard(window_, picture);
}

LocalTime OverlayHost::local_time() { return local_time_now(); }

std::u16string OverlayHost::default_screenshot_folder() {
  return units_of(known_folder_path().native());
}

std::optional<std::u16string> OverlayHost::save_file_dialog(std::u16string_view folder,
                                                            std::string_view name,
                                                            std::string_view extension) {
  auto chosen = win::save_file_dialog(window_, to_path(folder), name, extension);
  if (!chosen) return std::nullopt;
  return units_of(chosen->native());
}

Result<void> OverlayHost::create_folders(std::u16string_view folder) {
  return win::create_folders(to_path(folder));
}

std::u16string OverlayHost::unique_file_path(std::u16string_view folder, std::string_view stem,
                                             std::string_view extension) {
  return units_of(win::unique_file_path(to_path(folder), stem, extension).native());
}

Result<void> OverlayHost::create_new_file(std::u16string_view path,
                                          std::span<const uint8_t> bytes) {
  auto created = create_new(to_path(path), bytes);
  if (!created) return std::unexpected(created.error());
  if (!*created) return std::unexpected(os_error(ERROR_FILE_EXISTS));
  return {};
}

Result<void> OverlayHost::replace_file(std::u16string_view path, std::span<const uint8_t> bytes) {
  return win::replace_file(to_path(path), bytes);
}

void OverlayHost::notify_screenshot_saved(std::u16string_view path, bool copied) {
  win::notify_screenshot_saved(to_path(path), copied);
}

int32_t OverlayHost::recording_time_label_width(float scale) {
  return win::recording_time_label_width(scale);
}

void OverlayHost::start_recording(const IntRect& region, const IntRect& panel,
                                  const IntRect& monitor, float scale) {
  win::start_recording(region, panel, monitor, scale);
}

std::optional<float> OverlayHost::model_download_fraction() {
  return win::model_download_fraction();
}

Result<TextMask> OverlayHost::render_text_mask(std::string_view text, int32_t pixel_height,
                                               int32_t margin, std::size_t caret) {
  return win::render_text_mask(text, pixel_height, margin, caret);
}

void OverlayHost::enable_input_method(bool enabled) {
  ImmAssociateContextEx(window_, nullptr, enabled ? IACE_DEFAULT : 0);
}

void OverlayHost::move_composition_window(int32_t x, int32_t y) {
  const HIMC context = ImmGetContext(window_);
  if (!context) return;
  COMPOSITIONFORM form{};
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = {x, y};
  ImmSetCompositionWindow(context, &form);
  ImmReleaseContext(window_, context);
}

std::optional<std::string> OverlayHost::clipboard_text() { return win::clipboard_text(window_); }

void OverlayHost::print_error_line(std::string_view text) { win::print_error_line(text); }
Result<void> OverlayHost::start_query_thread(Image picture, QueryButton button, uint64_t request) {
  return win::start_query_thread(
      QueryJob{std::move(picture), std::move(button), handle(), request});
}

Result<void> OverlayHost::start_voice_question_thread(Image picture, uint64_t request) {
  return win::start_voice_question_thread(VoiceQuestionJob{std::move(picture), handle(), request});
}

Result<void> OverlayHost::open_query_in_browser(std::string_view address, QueryRequest request,
                                                std::optional<IntRect> selection) {
  if (request.kind == QueryKind::Voice) request.overlay = handle();
  return win::open_query_in_browser(address, std::move(request), selection);
}

Result<void> OverlayHost::open_in_default_browser(std::string_view html) {
  return win::open_in_default_browser(html);
}

Result<void> OverlayHost::shell_open(std::string_view target) { return win::shell_open(target); }

void OverlayHost::card_create(const IntRect& selection) { win::card_create(selection); }

void OverlayHost::close_card() { win::close_card(); }

void OverlayHost::stop_voice_question() { win::stop_voice_question(); }

void OverlayHost::abort_voice_question() { win::abort_voice_question(); }

void OverlayHost::play_listening_sound() { win::play_listening_sound(); }

bool OverlayHost::key_down_now(uint32_t virtual_key) {
  return (GetAsyncKeyState(int(virtual_key)) & 0x8000) != 0;
}

bool OverlayHost::mouse_buttons_swapped() { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

}  // namespace tessivo::win

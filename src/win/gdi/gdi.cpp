#include "win/gdi/gdi.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "base/utf.h"
#include "win/base/error.h"
#include "win/base/text.h"

namespace tessivo::win {
namespace {

constexpr wchar_t ui_face[] = L"Segoe UI Variable Text";

Result<UniqueFont> make_font(int32_t pixel_height, int weight, DWORD quality) {
  SetLastError(ERROR_SUCCESS);
  UniqueFont font(CreateFontW(-pixel_height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality,
                              DEFAULT_PITCH | FF_DONTCARE, ui_face));
  if (!font) return std::unexpected(gdi_error(ERROR_INVALID_PARAMETER));
  return font;
}

// Selects a GDI object into a DC for one scope and puts the one before it back.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selected() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  bool ok() const { return previous_ && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

std::vector<std::wstring> split_lines(std::string_view text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(wide(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

Result<SIZE> text_extent(HDC dc, std::wstring_view units) {
  if (units.size() > std::size_t(std::numeric_limits<int>::max())) {
    return std::unexpected(os_error(ERROR_INVALID_PARAMETER));
  }
  SIZE size{};
  SetLastError(ERROR_SUCCESS);
  if (!GetTextExtentPoint32W(dc, units.data(), int(units.size()), &size)) {
    return std::unexpected(gdi_error(ERROR_INVALID_PARAMETER));
  }
  return size;
}

struct Measured {
  std::vector<int32_t> widths;  // one a line
  int32_t line_height = 1;
  int32_t caret_line = 0;
  int32_t caret_width = 0;  // of the caret's line up to the caret
};

Result<Measured> measure(HFONT font, const std::vector<std::wstring>& lines, std::string_view text,
                         std::size_t caret) {
  auto canvas = GdiCanvas::create(1, 1);
  if (!canvas) return std::unexpected(canvas.error());
  Selected selected(canvas->dc(), font);
  if (!selected.ok()) return std::unexpected(gdi_error(ERROR_INVALID_HANDLE));
  Measured m;
  for (const std::wstring& line : lines) {
    auto size = text_extent(canvas->dc(), line);
    if (!size) return std::unexpected(size.error());
    m.widths.push_back(size->cx);
  }
  auto letter = text_extent(canvas->dc(), L"A");
  if (!letter) return std::unexpected(letter.error());
  m.line_height = std::max<int32_t>(letter->cy, 1);

  if (caret > text.size() || !is_char_boundary(text, caret)) caret = text.size();
  const std::string_view before = text.substr(0, caret);
  m.caret_line = int32_t(std::count(before.begin(), before.end(), '\n'));
  // npos + 1 wraps to 0: a caret on the first line measures from the start.
  const std::size_t line_start = before.rfind('\n') + 1;
  if (line_start < before.size()) {
    auto part = text_extent(canvas->dc(), wide(before.substr(line_start)));
    if (!part) return std::unexpected(part.error());
    m.caret_width = part->cx;
  }
  return m;
}

// Draws each line white on the black canvas.
Result<void> draw_lines(const GdiCanvas& canvas, HFONT font, const std::vector<std::wstring>& lines,
                        int32_t margin, int32_t line_height) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;  // nothing to draw
    Selected selected(canvas.dc(), font);
    if (!selected.ok()) return std::unexpected(gdi_error(ERROR_INVALID_HANDLE));
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), RGB(255, 255, 255));
    SetLastError(ERROR_SUCCESS);
    if (!TextOutW(canvas.dc(), margin, margin + int32_t(i) * line_height, lines[i].data(),
                  int(lines[i].size()))) {
      return std::unexpected(gdi_error(ERROR_INVALID_PARAMETER));
    }
  }
  return {};
}

}  // namespace

Error gdi_error(DWORD fallback) {
  const DWORD code = GetLastError();
  return os_error(code != ERROR_SUCCESS ? code : fallback);
}

ScreenDc::ScreenDc() : dc_(GetDC(nullptr)) {}

ScreenDc::~ScreenDc() {
  if (dc_) ReleaseDC(nullptr, dc_);
}

Result<GdiCanvas> GdiCanvas::create(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return std::unexpected(os_error(ERROR_INVALID_PARAMETER));
  GdiCanvas canvas;
  SetLastError(ERROR_SUCCESS);
  canvas.dc_ = CreateCompatibleDC(nullptr);
  if (!canvas.dc_) return std::unexpected(gdi_error(ERROR_NOT_ENOUGH_MEMORY));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  SetLastError(ERROR_SUCCESS);
  canvas.bitmap_ = CreateDIBSection(canvas.dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!canvas.bitmap_ || !bits) return std::unexpected(gdi_error(ERROR_NOT_ENOUGH_MEMORY));
  canvas.previous_ = SelectObject(canvas.dc_, canvas.bitmap_);
  canvas.pixels_ = static_cast<uint8_t*>(bits);
  canvas.width_ = width;
  canvas.height_ = height;
  return canvas;
}

void GdiCanvas::destroy(GdiCanvas& canvas) {
  if (canvas.dc_ && canvas.previous_) SelectObject(canvas.dc_, canvas.previous_);
  if (canvas.bitmap_) DeleteObject(canvas.bitmap_);
  if (canvas.dc_) DeleteDC(canvas.dc_);
  canvas.dc_ = nullptr;
  canvas.bitmap_ = nullptr;
  canvas.previous_ = nullptr;
  canvas.pixels_ = nullptr;
  canvas.width_ = 0;
  canvas.height_ = 0;
}

GdiCanvas::GdiCanvas(GdiCanvas&& other) noexcept
    : dc_(std::exchange(other.dc_, nullptr)),
      bitmap_(std::exchange(other.bitmap_, nullptr)),
      previous_(std::exchange(other.previous_, nullptr)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

GdiCanvas& GdiCanvas::operator=(GdiCanvas&& other) noexcept {
  if (this != &other) {
    destroy(*this);
    std::swap(dc_, other.dc_);
    std::swap(bitmap_, other.bitmap_);
    std::swap(previous_, other.previous_);
    std::swap(pixels_, other.pixels_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
  }
  return *this;
}

Result<UniqueFont> create_ui_font(int32_t pixel_height, bool semibold) {
  return make_font(pixel_height, semibold ? FW_SEMIBOLD : FW_NORMAL, CLEARTYPE_QUALITY);
}

void delete_gdi_object(HGDIOBJ handle) {
  if (handle) DeleteObject(handle);
}

Result<TextMask> render_text_mask(std::string_view text, int32_t pixel_height, int32_t margin,
                                  std::size_t caret) {
  // Grey-scale anti-aliasing: ClearType's colour fringes would not survive as coverage.
  auto font = make_font(pixel_height, FW_SEMIBOLD, ANTIALIASED_QUALITY);
  if (!font) return std::unexpected(font.error());
  const std::vector<std::wstring> lines = split_lines(text);
  auto m = measure(font->get(), lines, text, caret);
  if (!m) return std::unexpected(m.error());

  const int64_t widest =
      std::max<int64_t>(*std::max_element(m->widths.begin(), m->widths.end()), 1);
  const int64_t width = widest + 2 * int64_t{margin};
  const int64_t height = int64_t{m->line_height} * int64_t(lines.size()) + 2 * int64_t{margin};
  constexpr int64_t max_side = std::numeric_limits<int32_t>::max();
  if (width < 1 || height < 1 || width > max_side || height > max_side) {
    return std::unexpected(os_error(ERROR_INVALID_PARAMETER));
  }
  auto canvas = GdiCanvas::create(int32_t(width), int32_t(height));
  if (!canvas) return std::unexpected(canvas.error());
  GdiFlush();
  std::memset(canvas->pixels(), 0, canvas->byte_size());
  auto drawn = draw_lines(*canvas, font->get(), lines, margin, m->line_height);
  if (!drawn) return std::unexpected(drawn.error());
  GdiFlush();

  TextMask mask;
  mask.width = int32_t(width);
  mask.height = int32_t(height);
  mask.line_height = m->line_height;
  mask.caret_x = margin + m->caret_width;
  mask.caret_y = margin + m->caret_line * m->line_height;
  // White text on black: the three colour bytes are equal, green stands for them.
  mask.coverage.resize(canvas->byte_size() / 4);
  const uint8_t* pixel = canvas->pixels();
  for (uint8_t& c : mask.coverage) {
    c = pixel[1];
    pixel += 4;
  }
  return mask;
}

}  // namespace tessivo::win

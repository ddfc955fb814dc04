// A topmost window whose every pixel tells where on the screen it stands, for tests that check
// which pixels a picture holds and in which order:
//   pattern_window <left> <top> <right> <bottom>
// The pixel at screen position (x, y) is red x mod 256, green y mod 256, blue the next four
// bits of x in its low half and of y in its high half, for any position from 0 to 4095; the
// tests compute it with tests/e2e/pattern_window.h. Runs until it is closed or ended; exit code
// 1 on bad arguments, 2 when the window cannot be made.
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <vector>

namespace {

constexpr const wchar_t* kClass = L"Tessivo.test.position";

RECT placed{};
std::vector<uint32_t> pixels;  // top-down rows of the client area, as 0x00RRGGBB words

uint32_t position_colour(int x, int y) {
  const uint32_t red = uint32_t(x) & 0xFF;
  const uint32_t green = uint32_t(y) & 0xFF;
  const uint32_t blue = ((uint32_t(x) >> 8) & 0x0F) | (((uint32_t(y) >> 8) & 0x0F) << 4);
  return red << 16 | green << 8 | blue;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      const int w = placed.right - placed.left;
      const int h = placed.bottom - placed.top;
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = w;
      info.bmiHeader.biHeight = -h;  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 1;
  long values[4];
  for (int i = 0; i < 4; ++i) values[i] = std::wcstol(argv[i + 1], nullptr, 10);
  placed = {values[0], values[1], values[2], values[3]};
  if (placed.right <= placed.left || placed.bottom <= placed.top) return 1;
  const int w = placed.right - placed.left;
  const int h = placed.bottom - placed.top;
  pixels.resize(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      pixels[std::size_t(y) * w + x] = position_colour(placed.left + x, placed.top + y);
    }
  }

  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = window_proc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = kClass;
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassExW(&c);
  // Shown without activation: under Wine without a window manager, hiding or destroying an
  // active window waits for a focus change that never comes.
  const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kClass,
                                      L"pattern", WS_POPUP, placed.left, placed.top, w, h, nullptr,
                                      nullptr, c.hInstance, nullptr);
  if (!window) return 2;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

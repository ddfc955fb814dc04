// The editor's repaint on the real overlay in this process, each frame one SendMessageW,
// UpdateWindow and GdiFlush, against a bare window in the same run that repaints the same areas
// from a memory DC holding the frozen screen:
// - the pointer crossing from one tool button to the next (the areas read with GetUpdateRect);
// - on a 1920 x 1080 selection holding 100 shapes made through the overlay's own messages
//   (40 pencil strokes of 200 points, 30 arrows, 30 rectangles): (a) the 50th shape dragged by
//   its body and (b) a pencil stroke growing, the bare window copying into its back buffer and
//   blitting the area that must change, worked out from the geometry sent (the old and the new
//   bounds grown by the handle rings' ceil(6 Z) + 1); (c) a Move of the selection and (d) a
//   keystroke in a five-line text, against the areas the overlay asked to repaint.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "annotation/shape.h"
#include "bench_support.h"
#include "editor/chrome.h"
#include "selection/selection.h"
#include "win/gdi/gdi.h"
#include "win/overlay/overlay.h"

namespace {

using namespace tessivo::bench;

constexpr int kRounds = 5;
constexpr int kRoundCrossings = 40;
constexpr int kWarmUp = 4;
// With the selection (600, 300)-(1000, 600) the tools panel's first two buttons are the Pencil
// and the Brush.
constexpr POINT kPencil{642, 628};
constexpr POINT kBrush{674, 628};

// The bare window's picture of the screen, blitted where it is asked to paint; with a back
// buffer, the area is first copied into it from the picture's pixels, then blitted from there.
tessivo::win::GdiCanvas* bare_picture = nullptr;
tessivo::win::GdiCanvas* bare_back = nullptr;

LRESULT CALLBACK bare_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window, &ps);
    const RECT& r = ps.rcPaint;
    HDC from = bare_picture->dc();
    if (bare_back) {
      const size_t row = size_t(bare_picture->width()) * 4;
      for (LONG y = r.top; y < r.bottom; ++y) {
        std::memcpy(bare_back->pixels() + y * row + r.left * 4,
                    bare_picture->pixels() + y * row + r.left * 4, size_t(r.right - r.left) * 4);
      }
      from = bare_back->dc();
    }
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, from, r.left, r.top, SRCCOPY);
    EndPaint(window, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wparam, lparam);
}

LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }
LPARAM at(LONG x, LONG y) { return MAKELPARAM(x, y); }

void settle(int milliseconds) {
  const double end = now_ms() + milliseconds;
  while (now_ms() < end) {
    pump();
    Sleep(5);
  }
}

// The windows of a run: the one that takes the activation from the overlay (which closes the
// editor without the wait that hiding an active window costs under Wine), and the bare one.
struct Windows {
  HWND away = nullptr;
  HWND bare = nullptr;
};

HWND open_editor() {
  tessivo::win::start_capture();
  const HWND overlay = FindWindowW(L"Tessivo.overlay", nullptr);
  if (!overlay || !IsWindowVisible(overlay)) {
    std::fprintf(stderr, "the overlay did not show\n");
    return nullptr;
  }
  return overlay;
}

void close_editor(const Windows& w) {
  SetForegroundWindow(w.away);
  settle(100);
}

void show_bare(const Windows& w) {
  SetWindowPos(w.bare, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(w.bare);
  settle(100);
}

void hide_bare(const Windows& w) {
  ShowWindow(w.bare, SW_HIDE);
  settle(100);
}

// One frame of the overlay: the message, then the paint it caused.
double overlay_frame(HWND overlay, UINT message, WPARAM wparam, LPARAM lparam,
                     RECT* asked = nullptr) {
  const double start = now_ms();
  SendMessageW(overlay, message, wparam, lparam);
  if (asked && !GetUpdateRect(overlay, asked, FALSE)) *asked = RECT{};
  UpdateWindow(overlay);
  GdiFlush();
  return now_ms() - start;
}

double bare_frame(HWND bare, const RECT& area) {
  const double start = now_ms();
  InvalidateRect(bare, &area, FALSE);
  UpdateWindow(bare);
  GdiFlush();
  return now_ms() - start;
}

void key(HWND overlay, WPARAM virtual_key) {
  SendMessageW(overlay, WM_KEYDOWN, virtual_key, 1);
  SendMessageW(overlay, WM_KEYUP, virtual_key, LPARAM(0xC0000001));
}

void press_drag_release(HWND overlay, const std::vector<POINT>& points) {
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, at(points.front()));
  for (size_t i = 1; i < points.size(); ++i) {
    SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, at(points[i]));
  }
  SendMessageW(overlay, WM_LBUTTONUP, 0, at(points.back()));
}

// Holds Shift for this thread, as GetKeyState reads it, or lets it go.
void hold_shift(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// The shapes of the scene, 10 a row in cells of 150 x 80 from (100, 100): 40 pencil strokes of
// 200 points zig-zagging across their cells, 30 arrows and 30 rectangles corner to corner.
constexpr int kShapes = 100;
POINT cell(int i) { return {100 + (i % 10) * 150, 100 + (i / 10) * 80}; }
std::vector<POINT> pencil_points(POINT c) {
  std::vector<POINT> points;
  for (int k = 0; k < 200; ++k) points.push_back({c.x + 5 + k * 7 / 10, c.y + 10 + (k % 2) * 20});
  return points;
}

void make_scene(HWND overlay) {
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, at(0, 0));
  SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, at(1920, 1080));
  SendMessageW(overlay, WM_LBUTTONUP, 0, at(1920, 1080));
  key(overlay, 'P');
  for (int i = 0; i < 40; ++i) press_drag_release(overlay, pencil_points(cell(i)));
  key(overlay, 'A');
  for (int i = 40; i < 70; ++i) {
    const POINT c = cell(i);
    press_drag_release(overlay,
                       {{c.x + 10, c.y + 10}, {c.x + 70, c.y + 35}, {c.x + 130, c.y + 60}});
  }
  key(overlay, 'R');
  for (int i = 70; i < kShapes; ++i) {
    const POINT c = cell(i);
    press_drag_release(overlay,
                       {{c.x + 10, c.y + 10}, {c.x + 70, c.y + 35}, {c.x + 130, c.y + 60}});
  }
  key(overlay, 'R');  // no tool
  UpdateWindow(overlay);
  settle(100);
}

// What must change when a shape goes from `before` to `after`: both bounds grown by the reach of
// the selected shape's handle rings at 96 dpi.
RECT changed_area(const tessivo::Shape& before, const tessivo::Shape& after) {
  const tessivo::IntRect r = tessivo::rect_union(tessivo::selected_shape_frame_rect(before, 1),
                                                 tessivo::selected_shape_frame_rect(after, 1))
                                 .intersection({0, 0, 1920, 1080});
  return {r.left, r.top, r.right, r.bottom};
}

struct Timings {
  std::vector<double> overlay;
  std::vector<double> bare;
  std::vector<RECT> areas;
};

void report(const char* name, const Timings& t, const char* goal) {
  const double o = median(t.overlay), b = median(t.bare);
  const RECT& a = t.areas[t.areas.size() / 2];
  std::printf("%s, %zu frames, median; a middle frame's area %ldx%ld\n", name, t.overlay.size(),
              a.right - a.left, a.bottom - a.top);
  std::printf("  overlay: message + repaint       %8.3f ms\n", o);
  std::printf("  bare window: that area           %8.3f ms\n", b);
  std::printf("  ratio                            %8.2f%s\n", o / b, goal);
}

}  // namespace

int crossing_bench(const Windows& windows) {
  std::vector<double> overlay_times, bare_times;
  std::vector<RECT> areas;
  bare_back = nullptr;
  for (int round = 0; round < kRounds; ++round) {
    const HWND overlay = open_editor();
    if (!overlay) return 1;
    SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 300));
    SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1000, 600));
    SendMessageW(overlay, WM_LBUTTONUP, 0, MAKELPARAM(1000, 600));
    UpdateWindow(overlay);
    settle(100);
    for (int i = 0; i < kWarmUp + kRoundCrossings; ++i) {
      RECT area{};
      const double t =
          overlay_frame(overlay, WM_MOUSEMOVE, 0, at(i % 2 == 0 ? kBrush : kPencil), &area);
      if (IsRectEmpty(&area)) {
        std::fprintf(stderr, "a crossing repainted nothing\n");
        return 1;
      }
      if (i < kWarmUp) continue;
      overlay_times.push_back(t);
      areas.push_back(area);
    }
    close_editor(windows);
    show_bare(windows);
    for (int i = 0; i < kWarmUp + kRoundCrossings; ++i) {
      const RECT& area = areas[areas.size() - kRoundCrossings + size_t(i % kRoundCrossings)];
      const double t = bare_frame(windows.bare, area);
      if (i >= kWarmUp) bare_times.push_back(t);
    }
    hide_bare(windows);
  }
  const RECT& a = areas.front();
  const double overlay_ms = median(overlay_times), bare_ms = median(bare_times);
  std::printf(
      "%d crossings between two tool buttons, median, repainted area %ldx%ld at (%ld, %ld)\n",
      kRounds * kRoundCrossings, a.right - a.left, a.bottom - a.top, a.left, a.top);
  std::printf("overlay: mouse move + repaint   %8.3f ms\n", overlay_ms);
  std::printf("bare window: blit of that area  %8.3f ms\n", bare_ms);
  std::printf("ratio                           %8.2f (goal at most 2)\n", overlay_ms / bare_ms);
  return 0;
}

// The four annotation frames of one round on the open editor, adding to the timings.
constexpr int kRoundFrames = 40;
constexpr int kMoveFrames = 10;  // a whole layer is drawn per frame

struct AnnotationTimings {
  Timings drag, stroke, move, typing;
};

void drag_frames(HWND overlay, Timings& t) {
  // The 50th shape: the arrow of cell 49, grabbed in the middle of its shaft.
  const POINT c = cell(49);
  const POINT grab{c.x + 70, c.y + 35};
  const tessivo::Shape arrow{tessivo::Arrow{float(c.x + 10) + 0.5f, float(c.y + 10) + 0.5f,
                                            float(c.x + 130) + 0.5f, float(c.y + 60) + 0.5f},
                             {0xE5, 0x39, 0x35, 255},
                             4};
  const auto moved_by = [&](POINT d) {
    tessivo::Shape s = arrow;
    auto& a = std::get<tessivo::Arrow>(s.geometry);
    a.x1 += float(d.x), a.x2 += float(d.x), a.y1 += float(d.y), a.y2 += float(d.y);
    return s;
  };
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, at(grab));
  POINT last{0, 0};
  for (int i = 0; i < kWarmUp + kRoundFrames; ++i) {
    const POINT d{10 + (i % 20) * 3, 5 + (i % 10) * 2};
    const double time =
        overlay_frame(overlay, WM_MOUSEMOVE, MK_LBUTTON, at(grab.x + d.x, grab.y + d.y));
    if (i >= kWarmUp) {
      t.overlay.push_back(time);
      t.areas.push_back(changed_area(moved_by(last), moved_by(d)));
    }
    last = d;
  }
  SendMessageW(overlay, WM_LBUTTONUP, 0, at(grab.x + last.x, grab.y + last.y));
  UpdateWindow(overlay);
}

void stroke_frames(HWND overlay, int round, Timings& t) {
  // Below the grid; the stroke grows by one point a frame, 40 more each round.
  key(overlay, 'P');
  const auto point = [](int k) { return POINT{200 + k * 7, 930 + (k % 2) * 20}; };
  std::vector<tessivo::ShapePoint> points{{200.5f, 930.5f}};
  const auto shape = [&] {
    return tessivo::Shape{tessivo::Freehand(points), {0xE5, 0x39, 0x35, 255}, 4};
  };
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, at(point(0)));
  int k = 1;
  for (; k < 1 + round * kRoundFrames; ++k) {
    SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, at(point(k)));
    points.push_back({float(point(k).x) + 0.5f, float(point(k).y) + 0.5f});
  }
  UpdateWindow(overlay);
  for (int i = 0; i < kRoundFrames; ++i, ++k) {
    const tessivo::Shape before = shape();
    const double time = overlay_frame(overlay, WM_MOUSEMOVE, MK_LBUTTON, at(point(k)));
    points.push_back({float(point(k).x) + 0.5f, float(point(k).y) + 0.5f});
    t.overlay.push_back(time);
    t.areas.push_back(changed_area(before, shape()));
  }
  SendMessageW(overlay, WM_LBUTTONUP, 0, at(point(k - 1)));
  key(overlay, 'P');
  UpdateWindow(overlay);
}

void move_frames(HWND overlay, Timings& t) {
  // The right edge pulled in by 100 px leaves room to move; then the selection moves by whole
  // pixels, grabbed where no shape is.
  press_drag_release(overlay, {{1917, 500}, {1850, 500}, {1817, 500}});
  UpdateWindow(overlay);
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, at(1700, 950));
  for (int i = 0; i < kWarmUp + kMoveFrames; ++i) {
    RECT area{};
    const double time =
        overlay_frame(overlay, WM_MOUSEMOVE, MK_LBUTTON, at(1700 + 1 + i % 50, 950), &area);
    if (i < kWarmUp) continue;
    t.overlay.push_back(time);
    t.areas.push_back(area);
  }
  SendMessageW(overlay, WM_LBUTTONUP, 0, at(1700, 950));
  UpdateWindow(overlay);
}

void typing_frames(HWND overlay, Timings& t) {
  key(overlay, 'N');
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, at(1500, 950));
  SendMessageW(overlay, WM_LBUTTONUP, 0, at(1500, 950));
  const char* lines[] = {"The first line", "a second one", "the third", "line four", "and five"};
  for (int l = 0; l < 5; ++l) {
    if (l > 0) {
      hold_shift(true);
      SendMessageW(overlay, WM_CHAR, '\r', 1);
      hold_shift(false);
    }
    for (const char* c = lines[l]; *c; ++c) SendMessageW(overlay, WM_CHAR, WPARAM(*c), 1);
  }
  UpdateWindow(overlay);
  for (int i = 0; i < kWarmUp + kRoundFrames; ++i) {
    RECT area{};
    const double time = overlay_frame(overlay, WM_CHAR, i % 2 == 0 ? 'x' : 8, 1, &area);
    if (i < kWarmUp) continue;
    t.overlay.push_back(time);
    t.areas.push_back(area);
  }
  key(overlay, VK_ESCAPE);  // the text goes
  key(overlay, 'N');        // and the tool
}

void bare_frames(const Windows& w, Timings& t, size_t from) {
  for (size_t i = from; i < t.areas.size(); ++i) t.bare.push_back(bare_frame(w.bare, t.areas[i]));
}

int annotation_bench(const Windows& windows, tessivo::win::GdiCanvas& back) {
  AnnotationTimings t;
  for (int round = 0; round < kRounds; ++round) {
    const HWND overlay = open_editor();
    if (!overlay) return 1;
    make_scene(overlay);
    const size_t drag_from = t.drag.areas.size(), stroke_from = t.stroke.areas.size(),
                 move_from = t.move.areas.size(), typing_from = t.typing.areas.size();
    drag_frames(overlay, t.drag);
    stroke_frames(overlay, round, t.stroke);
    typing_frames(overlay, t.typing);
    move_frames(overlay, t.move);
    close_editor(windows);

    bare_back = &back;
    show_bare(windows);
    bare_frames(windows, t.drag, drag_from);
    bare_frames(windows, t.stroke, stroke_from);
    bare_frames(windows, t.typing, typing_from);
    bare_frames(windows, t.move, move_from);
    hide_bare(windows);
    bare_back = nullptr;
  }
  std::printf("\n100 shapes on a 1920x1080 selection\n");
  report("(a) the 50th shape dragged by its body", t.drag, " (goal at most 2)");
  report("(b) a pencil stroke growing", t.stroke, " (goal at most 2)");
  report("(c) a Move of the selection", t.move, "");
  report("(d) a keystroke in a five-line text", t.typing, "");
  return 0;
}

int wmain() {
  using namespace tessivo;
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  auto picture = win::GdiCanvas::create(w, h);
  auto back = win::GdiCanvas::create(w, h);
  if (!picture || !back) return 1;
  {
    const HDC screen = GetDC(nullptr);
    BitBlt(picture->dc(), 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    GdiFlush();
  }
  bare_picture = &*picture;

  if (auto created = win::create_overlay_window(GetModuleHandleW(nullptr)); !created) {
    std::fprintf(stderr, "overlay: %s\n", created.error().text().c_str());
    return 1;
  }
  SetCursorPos(x + 5, y + 5);
  Windows windows;
  windows.away = make_window(L"bench.away", DefWindowProcW, 0,
                             {x + w - 60, y + h - 60, x + w - 10, y + h - 10});
  windows.bare = make_window(L"bench.bare", bare_proc, WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                             {x, y, x + w, y + h}, false);
  // The two take turns, so that a busy machine slows both alike: the editor opens, runs its
  // frames and closes; then the bare window, alone on the screen, repaints the same areas.
  if (const int failed = crossing_bench(windows)) return failed;
  if (w != 1920 || h != 1080) {
    std::fprintf(stderr, "the annotation frames need a 1920x1080 screen, not %dx%d\n", w, h);
    return 1;
  }
  return annotation_bench(windows, *back);
}

// From the capture hotkey to the frozen screen on display, in a running tessivo.exe: the time
// from SendInput of its hotkey (PrintScreen) until the screen shows the overlay painted,
// against a bare program that answers a hotkey of its own (Pause) with one BitBlt of the
// virtual screen and one blit of it to a topmost window, taken in turn in the same run. Both
// are seen from outside: a thread polls a screen pixel over a patch of one colour until it
// shows what each puts there (the overlay dims it; the bare program copies it inverted, so
// that the reader can tell the copy from the screen it was made of).
//   bench_overlay_hotkey_bench [path of tessivo.exe]   (default: ..\tessivo.exe beside this folder)
//   bench_overlay_hotkey_bench --bare                  the bare program itself
// tessivo.exe runs with APPDATA, LOCALAPPDATA and TEMP in a folder of its own.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "win/gdi/gdi.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 21;
// The patch changes colour every run, so that a picture left over from the run before never
// passes for the new one.
constexpr COLORREF kColours[2] = {RGB(200, 100, 50), RGB(60, 170, 120)};
constexpr RECT kPatch{200, 200, 600, 500};
constexpr POINT kProbe{400, 350};
constexpr wchar_t kBareClass[] = L"Tessivo.bench.bare";
constexpr UINT kBareHide = WM_APP + 1;
constexpr UINT kBareKey = VK_PAUSE;

using namespace tessivo::bench;

// --- The bare program ------------------------------------------------------------------------

// A hidden topmost window made beforehand (it never paints by itself) and a memory DC with a
// DIB of the virtual screen's size; the hotkey is one blit in and one blit out.
struct Bare {
  tessivo::win::GdiCanvas canvas;
  int x = 0, y = 0, w = 0, h = 0;
};
Bare* bare = nullptr;

LRESULT CALLBACK bare_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_HOTKEY: {
      const HDC screen = GetDC(nullptr);
      BitBlt(bare->canvas.dc(), 0, 0, bare->w, bare->h, screen, bare->x, bare->y,
             SRCCOPY | CAPTUREBLT);
      ReleaseDC(nullptr, screen);
      SetWindowPos(window, HWND_TOPMOST, bare->x, bare->y, bare->w, bare->h,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE);
      const HDC dc = GetDC(window);
      BitBlt(dc, 0, 0, bare->w, bare->h, bare->canvas.dc(), 0, 0, NOTSRCCOPY);
      ReleaseDC(window, dc);
      return 0;
    }
    case kBareHide:
      ShowWindow(window, SW_HIDE);
      return 0;
    case WM_DESTROY:
      UnregisterHotKey(window, 1);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Titled "ready" once its hotkey is registered.
int run_bare() {
  Bare state;
  state.x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  state.y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  state.w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  state.h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  auto canvas = tessivo::win::GdiCanvas::create(state.w, state.h);
  if (!canvas) return 1;
  state.canvas = std::move(*canvas);
  bare = &state;
  if (!register_class(kBareClass, bare_proc)) return 1;
  const HWND window =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kBareClass, L"", WS_POPUP, 0, 0, 1, 1,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window || !RegisterHotKey(window, 1, MOD_NOREPEAT, kBareKey)) return 1;
  SetWindowTextW(window, L"ready");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// --- The measuring side ----------------------------------------------------------------------

void press(WORD key) {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = key;
  inputs[0].ki.wScan = inputs[1].ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof inputs[0]);
}

// Waits, serving this thread's windows, until the condition holds; false after `ms`.
template <typename F>
bool wait_until(F condition, double ms) {
  const double end = now_ms() + ms;
  while (!condition()) {
    if (now_ms() > end) return false;
    pump();
    Sleep(10);
  }
  return true;
}

// A started program with the window that answers its hotkey; ended through WM_CLOSE.
struct Started {
  PROCESS_INFORMATION pi{};
  HWND window = nullptr;

  ~Started() {
    if (!pi.hProcess) return;
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
      TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hProcess);
  }
};

bool start(Started& out, std::wstring command, const std::wstring& environment,
           const wchar_t* window_class) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      environment.empty() ? nullptr : (void*)environment.data(), nullptr, &si,
                      &out.pi)) {
    return false;
  }
  CloseHandle(out.pi.hThread);
  out.pi.hThread = nullptr;
  return wait_until([&] { return (out.window = window_of(out.pi.dwProcessId, window_class)); },
                    60000);
}

// The program's UI thread has handled everything before this (it may still be busy after the
// screen changed back).
bool settled(HWND window) {
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, nullptr) != 0;
}

int fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && wcscmp(argv[1], L"--bare") == 0) return run_bare();
  const fs::path program = program_path(argc, argv);
  const fs::path sandbox = fresh_folder(L"overlay-hotkey-sandbox");

  patch_colour = kColours[0];
  const HWND patch =
      make_window(L"bench.patch", patch_proc, WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPatch);
  // Taking the activation from the overlay closes it without the wait that hiding an active
  // window costs under Wine.
  const HWND away = make_window(L"bench.away", patch_proc, 0, {1700, 900, 1800, 1000});
  SetCursorPos(5, 5);  // over no window, so the patch is dimmed
  ScreenReader reader(kProbe);
  if (reader.wait_for(patch_colour) < 0) return fail("the patch never showed");

  // Start-up deletes the old recordings just after it registered the hotkey.
  const fs::path recordings = sandbox / L"Temp" / L"Tessivo" / L"recordings";
  const std::wstring environment = sandbox_environment(sandbox);
  fs::create_directories(recordings);
  Started tessivo, bare_program;
  if (!start(tessivo, quoted(program), environment, L"Tessivo.main") ||
      !wait_until([&] { return !fs::exists(recordings); }, 60000)) {
    return fail("tessivo.exe did not start");
  }
  if (!start(bare_program, quoted(own_path()) + L" --bare", {}, kBareClass) ||
      !wait_until(
          [&] {
            wchar_t title[8] = L"";
            GetWindowTextW(bare_program.window, title, 8);
            return wcscmp(title, L"ready") == 0;
          },
          60000)) {
    return fail("the bare program did not start");
  }

  std::vector<double> overlay_times, bare_times, ratios;
  for (int run = 0; run <= kRuns; ++run) {
    const COLORREF colour = kColours[run % 2];
    patch_colour = colour;
    InvalidateRect(patch, nullptr, FALSE);
    UpdateWindow(patch);
    const bool patch_shown = reader.wait_for(colour) >= 0;

    const double start_at = now_ms();
    press(VK_SNAPSHOT);
    const double overlay_seen = reader.wait_for(dimmed(colour));
    SetForegroundWindow(away);
    const bool overlay_gone = reader.wait_for(colour) >= 0 && settled(tessivo.window);

    const double bare_start = now_ms();
    press(kBareKey);
    const double bare_seen = reader.wait_for(inverted(colour));
    PostMessageW(bare_program.window, kBareHide, 0, 0);
    const bool bare_gone = reader.wait_for(colour) >= 0 && settled(bare_program.window);
    if (!patch_shown || overlay_seen < 0 || bare_seen < 0 || !overlay_gone || !bare_gone) {
      std::fprintf(stderr, "run %d: the screen never showed the expected colour\n", run);
      return 1;
    }
    if (run == 0) continue;  // warm-up
    overlay_times.push_back(overlay_seen - start_at);
    bare_times.push_back(bare_seen - bare_start);
    ratios.push_back(overlay_times.back() / bare_times.back());
  }
  const double overlay_ms = median(overlay_times), bare_ms = median(bare_times);
  std::printf("virtual screen %dx%d, median of %d runs, seen by a pixel reader\n",
              GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), kRuns);
  std::printf("tessivo.exe: hotkey until painted    %8.2f ms\n", overlay_ms);
  std::printf("bare program: hotkey, BitBlt + blit  %8.2f ms\n", bare_ms);
  std::printf("ratio of the medians                 %8.2f (goal at most 1.25)\n",
              overlay_ms / bare_ms);
  std::printf("median of the paired ratios          %8.2f\n", median(ratios));
  return 0;
}

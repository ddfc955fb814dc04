// ctest: desktop
// video: stand-in
// The recording's windows and a real recording under Wine, in this process: the frame, the
// control panel and its hint on the real screen, read back with a plain BitBlt; the mouse
// through SendInput; the file written by the stand-in and read by ffprobe and ffmpeg.
#include "win/record/record.h"

#include <d3d11.h>
#include <dxgi1_2.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/pattern_window.h"
#include "../support/fake_webview.h"
#include "../support/test_support.h"
#include "../support/video_tools.h"
#include "../support/win_screen.h"
#include "editor/panels.h"
#include "shell_fixtures.h"
#include "win/app/app_state.h"
#include "win/app/main_window.h"
#include "win/base/text.h"
#include "win/grab/duplication.h"
#include "win/recorded/recorded.h"
#include "win/shell/paths.h"
#include "win/stubs/stub_calls.h"
#include "win/webview/environment.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;
using namespace test;
namespace fs = std::filesystem;
using e2e::pattern_colour;
using test::run_video_tool;
using test::tool_path;
using test::VideoTool;

constexpr COLORREF kGrey = RGB(0x9E, 0x9E, 0x9E);
constexpr COLORREF kRed = RGB(0xE5, 0x39, 0x35);
constexpr IntRect kMonitor{0, 0, 1920, 1080};

// A window whose every pixel shows the colour of its own screen position.
class PositionPattern {
 public:
  explicit PositionPattern(const RECT& r) : rect_(r) {
    auto canvas = GdiCanvas::create(r.right - r.left, r.bottom - r.top);
    if (!canvas) return;
    canvas_ = std::move(*canvas);
    for (int y = 0; y < canvas_.height(); ++y) {
      for (int x = 0; x < canvas_.width(); ++x) {
        const COLORREF c = pattern_colour(r.left + x, r.top + y);
        uint8_t* p = canvas_.pixels() + (std::size_t(y) * canvas_.width() + x) * 4;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        p[3] = 255;
      }
    }
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = proc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"Tessivo.test.position";
    RegisterClassExW(&c);
    current() = this;
    window_.reset(CreateWindowExW(WS_EX_NOACTIVATE, c.lpszClassName, L"position", WS_POPUP, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                  c.hInstance, nullptr));
    ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(window_.get());
  }
  ~PositionPattern() { current() = nullptr; }
  HWND get() const { return window_.get(); }

 private:
  static PositionPattern*& current() {
    static PositionPattern* p = nullptr;
    return p;
  }
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT || !current()) return DefWindowProcW(window, message, wparam, lparam);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    const GdiCanvas& c = current()->canvas_;
    BitBlt(dc, 0, 0, c.width(), c.height(), c.dc(), 0, 0, SRCCOPY);
    EndPaint(window, &paint);
    return 0;
  }
  RECT rect_;
  GdiCanvas canvas_;
  UniqueWindow window_;
};

HWND find(const wchar_t* window_class) { return FindWindowW(window_class, nullptr); }

RECT window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

std::vector<fs::path> folders_in(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The panel as the editor lays it out, at a place on the screen.
IntRect panel_at(int32_t x, int32_t y) {
  const IntRect p = recording_control_panel(recording_time_label_width(1), false, 1).panel;
  return {x, y, x + int32_t(p.width()), y + int32_t(p.height())};
}

POINT button_centre(const IntRect& panel, std::size_t index) {
  const IntRect b =
      recording_control_panel(recording_time_label_width(1), false, 1).items[index].rect;
  return {panel.left + int32_t(b.left + b.right) / 2, panel.top + int32_t(b.top + b.bottom) / 2};
}

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = main_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Tessivo.test.main";
    RegisterClassW(&wc);
    main_.reset(CreateWindowExW(0, wc.lpszClassName, L"Tessivo", 0, 0, 0, 0, 0, nullptr, nullptr,
                                wc.hInstance, nullptr));
    ASSERT_TRUE(main_);
    set_main_window(main_.get());
    previous_capture_ = set_capture_action([] {});
    // The recorded window opens on the fake WebView2 and keeps the recording until it closes.
    previous_factory_ = set_environment_factory(
        [this](const wchar_t* data, wv2::ICoreWebView2EnvironmentOptions* options,
               wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
          return fake_.create_environment(nullptr, data, options, handler);
        });
    clear_stub_calls();
    SetCursorPos(1900, 1060);
  }
  void TearDown() override {
    stop_recording();
    wait_for_report(10s);
    close_recorded_window();
    set_environment_factory(previous_factory_);
    set_capture_action(previous_capture_);
    set_main_window(nullptr);
    main_.reset();
    pump();
  }
  // Serves the windows until the recording thread's report reached the main window.
  // The recording the recorded window opened on, if any.
  std::optional<Recording> wait_for_report(std::chrono::milliseconds timeout) {
    std::optional<Recording> opened;
    pump_until(
        [&] {
          opened = recorded_window_recording();
          return opened || (!find(kPanel) && folders_in(recordings_dir()).empty());
        },
        timeout);
    return opened;
  }

  static constexpr const wchar_t* kFrame = L"Tessivo.recording.frame";
  static constexpr const wchar_t* kPanel = L"Tessivo.recording.panel";
  static constexpr const wchar_t* kHint = L"Tessivo.recording.hint";

  fs::path temp_dir_ = windows_path(fresh_dir());
  ScopedVariable tmp_{L"TMP", temp_dir_.native()};
  ScopedVariable temp_{L"TEMP", temp_dir_.native()};
  UniqueWindow main_;
  CaptureAction previous_capture_ = nullptr;
  test::FakeWebView2 fake_;
  EnvironmentFactory previous_factory_;
  ScopedVariable local_{L"LOCALAPPDATA", temp_dir_.native()};
};

TEST_F(RecordTest, TheWindowsOfARecordingAndItsCountdown) {
  const RECT pattern_rect{200, 150, 900, 650};
  PositionPattern pattern(pattern_rect);
  const IntRect region{300, 200, 700, 500};
  const IntRect panel = panel_at(1000, 600);

  // Folders named by the next few hundred milliseconds exist already: none is taken over.
  const uint64_t now_ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
  fs::create_directories(recordings_dir());
  for (uint64_t ms = now_ms; ms < now_ms + 400; ++ms) {
    fs::create_directory(recordings_dir() / std::to_wstring(ms));
  }
  start_recording(region, panel, kMonitor, 1);
  const HWND frame = find(kFrame), panel_window = find(kPanel), hint = find(kHint);
  ASSERT_TRUE(frame && panel_window && hint);
  const auto folders = folders_in(recordings_dir());
  ASSERT_EQ(folders.size(), 401u);
  EXPECT_GE(std::stoull(folders.back().filename().native()), now_ms + 400);
  EXPECT_TRUE(folders_in(folders.front()).empty());

  // Classes: no style, the arrow, no background.
  for (const wchar_t* name : {kFrame, kPanel, kHint}) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), name, &c));
    EXPECT_EQ(c.style, 0u);
    EXPECT_EQ(c.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(c.hbrBackground, nullptr);
  }
  // Styles and places: a ring of 2 pixels around the region, outside it.
  const DWORD layered =
      WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
  EXPECT_EQ(DWORD(GetWindowLongW(frame, GWL_EXSTYLE)) & ~WS_EX_WINDOWEDGE, layered);
  EXPECT_EQ(DWORD(GetWindowLongW(hint, GWL_EXSTYLE)) & ~WS_EX_WINDOWEDGE, layered);
  EXPECT_EQ(DWORD(GetWindowLongW(panel_window, GWL_EXSTYLE)) & ~WS_EX_WINDOWEDGE,
            DWORD(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
  for (const HWND w : {frame, panel_window, hint}) {
    EXPECT_EQ(DWORD(GetWindowLongW(w, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), DWORD(WS_POPUP));
  }
  EXPECT_EQ(window_rect(frame).left, 298);
  EXPECT_EQ(window_rect(frame).right, 702);
  EXPECT_EQ(window_rect(frame).bottom, 502);
  EXPECT_EQ(window_rect(panel_window).left, panel.left);
  EXPECT_EQ(window_rect(panel_window).bottom, panel.bottom);
  EXPECT_TRUE(IsWindowVisible(frame) && IsWindowVisible(panel_window));
  EXPECT_FALSE(IsWindowVisible(hint));
  const HRGN ring = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(frame, ring), ERROR);
  EXPECT_TRUE(PtInRegion(ring, 0, 0));
  EXPECT_TRUE(PtInRegion(ring, 1, 200));
  EXPECT_FALSE(PtInRegion(ring, 2, 2));
  EXPECT_FALSE(PtInRegion(ring, 401, 301));
  EXPECT_TRUE(PtInRegion(ring, 402, 301));
  DeleteObject(ring);

  // The countdown: grey ring and dot, "3" in the panel; the film area itself stays clear.
  const POINT dot{panel.left + 16, panel.top + 20};
  ScreenImage shot = screen_when(
      [&](const ScreenImage& s) { return s.at(299, 350) == kGrey && s.at(dot.x, dot.y) == kGrey; },
      5s);
  EXPECT_EQ(shot.at(299, 350), kGrey);
  EXPECT_EQ(shot.at(dot.x, dot.y), kGrey);
  EXPECT_EQ(shot.at(300, 350), pattern_colour(300, 350));
  EXPECT_EQ(shot.at(699, 499), pattern_colour(699, 499));
  save_for_a_person(shot, "record_countdown.png");

  // Pause has no hint during the countdown.
  const POINT pause = button_centre(panel, 1);
  send_mouse(pause);
  pump_for(200ms);
  EXPECT_FALSE(IsWindowVisible(hint));

  shot = screen_when(
      [&](const ScreenImage& s) { return s.at(299, 350) == kRed && s.at(dot.x, dot.y) == kRed; },
      8s);
  EXPECT_EQ(shot.at(299, 350), kRed);
  EXPECT_EQ(shot.at(701, 350), kRed);
  EXPECT_EQ(shot.at(dot.x, dot.y), kRed);

  // Now the hint names Pause, centred over it (once the cursor comes to it anew).
  send_mouse({panel.left + 4, panel.top + 4});
  send_mouse(pause);
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(hint) != FALSE; }, 3s));
  const RECT h = window_rect(hint);
  EXPECT_EQ(h.bottom, panel.top - 6);
  EXPECT_NEAR((h.left + h.right) / 2.0, pause.x, 1);
  shot = screen_when(
      [&](const ScreenImage& s) { return s.at(h.left + 2, h.top + 2) == RGB(0x20, 0x20, 0x20); },
      5s);
  EXPECT_EQ(shot.at(h.left + 2, h.top + 2), RGB(0x20, 0x20, 0x20));
  save_for_a_person(shot, "record_hint.png");

  // Clicks on the panel never take the focus from the window being filmed.
  const HWND before = GetForegroundWindow();
  click_at(button_centre(panel, 0));  // the microphone on
  click_at(button_centre(panel, 0));  // and off again
  EXPECT_EQ(GetForegroundWindow(), before);
  EXPECT_NE(GetForegroundWindow(), panel_window);
  EXPECT_TRUE(IsWindow(frame));
  for (const HWND w : {frame, panel_window, hint}) {
    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  }

  // Stop on the panel ends it: the windows go, the recording is handed on.
  click_at(button_centre(panel, 2));
  EXPECT_FALSE(IsWindow(frame) || IsWindow(panel_window) || IsWindow(hint));
  const auto opened = wait_for_report(10s);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->method, "GDI");
  EXPECT_EQ(opened->width, 400u);
  EXPECT_EQ(opened->height, 300u);
  EXPECT_FALSE(stop_recording());
}

TEST_F(RecordTest, StoppedInTheCountdownNothingIsLeft) {
  start_recording({100, 100, 300, 300}, panel_at(1000, 600), kMonitor, 1);
  ASSERT_TRUE(find(kPanel));
  ASSERT_EQ(folders_in(recordings_dir()).size(), 1u);
  start_recording({100, 100, 300, 300}, panel_at(1000, 600), kMonitor, 1);  // nothing: one runs
  EXPECT_EQ(folders_in(recordings_dir()).size(), 1u);
  EXPECT_TRUE(stop_recording());
  EXPECT_FALSE(find(kPanel) || find(kFrame) || find(kHint));
  std::string errors = error_stream_of([&] { wait_for_report(10s); });
  EXPECT_TRUE(pump_until([&] { return folders_in(recordings_dir()).empty(); }, 10s));
  // Only the set-up's line: no notice.
  EXPECT_EQ(errors,
            "The graphics card doesn't hand the screen over: Not implemented. (0x80004001)\n");
  EXPECT_EQ(recorded_window(), nullptr);
}

// The frames of a video, read by ffmpeg as BGRA.
std::vector<Image> frames_of(const fs::path& video, uint32_t width, uint32_t height) {
  const fs::path raw = video.parent_path() / "frames.raw";
  run_video_tool(VideoTool::Ffmpeg, {"-v", "error", "-y", "-i", tool_path(video), "-f", "rawvideo",
                                     "-pix_fmt", "bgra", tool_path(raw)});
  const std::string bytes = read_file(raw);
  const std::size_t size = std::size_t(width) * height * 4;
  std::vector<Image> frames;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    Image frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(bytes.begin() + std::ptrdiff_t(at),
                        bytes.begin() + std::ptrdiff_t(at + size));
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Where a frame of the region differs from the pattern, outside the places left out.
std::string mismatch(const Image& frame, const IntRect& region,
                     const std::function<bool(int32_t, int32_t)>& left_out) {
  for (uint32_t y = 0; y < frame.height; ++y) {
    for (uint32_t x = 0; x < frame.width; ++x) {
      const int32_t sx = region.left + int32_t(x), sy = region.top + int32_t(y);
      if (left_out(sx, sy)) continue;
      const uint8_t* p = frame.pixels.data() + (std::size_t(y) * frame.width + x) * 4;
      if (RGB(p[2], p[1], p[0]) != pattern_colour(sx, sy)) {
        return std::to_string(sx) + "," + std::to_string(sy);
      }
    }
  }
  return {};
}

bool close_to(int32_t x, int32_t y, POINT p, int32_t reach) {
  return std::abs(x - p.x) <= reach && std::abs(y - p.y) <= reach;
}

// 3 s of the pattern with one click: in the region (a ring around it), or on the panel placed
// over the region (no ring).
TEST_F(RecordTest, ARecordingOfThePatternWithItsClickMarks) {
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffmpeg);
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffprobe);
  const RECT pattern_rect{200, 150, 900, 650};
  PositionPattern pattern(pattern_rect);
  const IntRect region{300, 200, 700, 500};
  const struct {
    const char* name;
    IntRect panel;
    POINT click;
    bool ring;
  } cases[] = {
      {"a click in the region", panel_at(1000, 600), {450, 330}, true},
      {"a click on the panel over the region", panel_at(520, 440), {523, 443}, false},
  };
  for (const auto& c : cases) {
    close_recorded_window();  // the last case's, which would stand over the region
    pump_for(200ms);
    SetCursorPos(1900, 1060);
    std::optional<Recording> opened;
    const std::string errors = error_stream_of([&] {
      start_recording(region, c.panel, kMonitor, 1);
      pump_for(4500ms);  // the countdown and a second and a half
      click_at(c.click);
      send_mouse({1900, 1060});
      pump_for(1500ms);
      stop_recording();
      opened = wait_for_report(20s);
    });
    EXPECT_EQ(errors,
              "The graphics card doesn't hand the screen over: Not implemented. (0x80004001)\n")
        << c.name;
    ASSERT_TRUE(opened) << c.name;
    EXPECT_EQ(opened->method, "GDI") << c.name;
    const fs::path video = opened->path;
    const std::string probe = run_video_tool(
        VideoTool::Ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                             "stream=width,height", "-of", "csv=p=0", tool_path(video)});
    EXPECT_EQ(probe, "400,300\n") << c.name;
    const std::vector<Image> frames = frames_of(video, 400, 300);
    const int frames_in_name = int(opened->frames);
    EXPECT_EQ(int(frames.size()), frames_in_name) << c.name;
    // About 30 a second, by the frames' own times.
    std::istringstream times(run_video_tool(
        VideoTool::Ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                             "packet=pts_time", "-of", "csv=p=0", tool_path(video)}));
    std::vector<double> pts;
    for (double t = 0; times >> t;) pts.push_back(t);
    ASSERT_EQ(pts.size(), frames.size()) << c.name;
    EXPECT_GE(pts.back(), 2.8) << c.name;
    EXPECT_NEAR(double(pts.size() - 1) / (pts.back() - pts.front()), 30, 2.5) << c.name;
    const IntRect panel = c.panel;
    std::size_t ringed = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // The pattern everywhere but under the panel and the cursor, and where the ring may be.
      const std::string seen = mismatch(frames[i], region, [&](int32_t x, int32_t y) {
        return panel.contains(x, y) || close_to(x, y, c.click, 50);
      });
      EXPECT_EQ(seen, "") << c.name << ", frame " << i;
      // The ring's left side, clear of the cursor (which hangs down to the right).
      const std::string ring = mismatch(frames[i], region, [&](int32_t x, int32_t y) {
        return !(y == c.click.y && x < c.click.x - 8 && x > c.click.x - 40) || panel.contains(x, y);
      });
      ringed += !ring.empty();
    }
    if (c.ring) {
      EXPECT_GE(ringed, 5u) << c.name;
      EXPECT_LE(ringed, 20u) << c.name;  // it fades within half a second
    } else {
      EXPECT_EQ(ringed, 0u) << c.name;
    }
  }
}

// What desktop duplication does under Wine: the factory, the output holding the region and the
// Direct3D device are made; the duplication itself is not implemented.
TEST(DesktopDuplicationUnderWine, RunsUpToTheDuplication) {
  Microsoft::WRL::ComPtr<IDXGIFactory1> factory;
  ASSERT_HRESULT_SUCCEEDED(CreateDXGIFactory1(IID_PPV_ARGS(&factory)));
  Microsoft::WRL::ComPtr<IDXGIAdapter1> adapter;
  ASSERT_HRESULT_SUCCEEDED(factory->EnumAdapters1(0, &adapter));
  Microsoft::WRL::ComPtr<IDXGIOutput> output;
  ASSERT_HRESULT_SUCCEEDED(adapter->EnumOutputs(0, &output));
  Microsoft::WRL::ComPtr<ID3D11Device> device;
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
  ASSERT_HRESULT_SUCCEEDED(D3D11CreateDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr,
                                             D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, 2,
                                             D3D11_SDK_VERSION, &device, nullptr, nullptr));
  const auto duplication = duplicate_output(device.Get(), output.Get());
  ASSERT_FALSE(duplication);
  EXPECT_EQ(duplication.error().code(), 0x80004001u) << duplication.error().text();
  auto canvas = GdiCanvas::create(64, 64);
  ASSERT_TRUE(canvas);
  const auto made = DesktopDuplication::create({0, 0, 64, 64}, *canvas);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().text(), "Not implemented. (0x80004001)");
}

}  // namespace
}  // namespace tessivo::win

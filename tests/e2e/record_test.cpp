// Recording in the program itself, watched from outside: the hotkey freezes a screen that shows
// the position pattern, a drag selects part of it and Ctrl+R films it. The recording test
// build writes the video through the tests' stand-in, read by ffprobe and ffmpeg; tessivo.exe
// meets Wine's missing MP4 writer.
// ctest: microphone
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/video_tools.h"
#include "../support/win_screen.h"
#include "editor/panels.h"
#include "harness.h"
#include "pattern_window.h"
#include "win/app/messages.h"
#include "win/base/text.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr RECT kPattern{400, 200, 1300, 800};
constexpr RECT kSelected{650, 351, 851, 460};  // 201 x 109: filmed as 200 x 108
// Away from the pattern, the recording's windows and the top-left corner, where Wine's tray
// shows its balloons: a notice's balloon would open under a pointer parked there.
constexpr POINT kOverNothing{1800, 1000};
constexpr wchar_t kPanelClass[] = L"Tessivo.recording.panel";
constexpr wchar_t kFrameClass[] = L"Tessivo.recording.frame";
constexpr wchar_t kHintClass[] = L"Tessivo.recording.hint";

// The visible top-level windows of any process over `r` but the pattern and the recording's
// frame, as "class left,top-right,bottom" entries: what a filmed frame could have shown.
std::string windows_over(const RECT& r) {
  struct Search {
    RECT r;
    std::string found;
  } search{r, {}};
  EnumWindows(
      [](HWND window, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        RECT w{}, common{};
        wchar_t name[128] = L"";
        if (!IsWindowVisible(window) || !GetWindowRect(window, &w) ||
            !IntersectRect(&common, &w, &s->r) || !GetClassNameW(window, name, 128) ||
            wcscmp(name, L"Tessivo.test.position") == 0 || wcscmp(name, kFrameClass) == 0) {
          return TRUE;
        }
        s->found += win::narrow(name) + " " + std::to_string(w.left) + "," + std::to_string(w.top) +
                    "-" + std::to_string(w.right) + "," + std::to_string(w.bottom) + "; ";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<fs::path> entries(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(dir, error)) out.push_back(e.path());
  return out;
}

class Record : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(kOverNothing.x, kOverNothing.y);
    auto pattern = start_pattern_window(box_, kPattern);
    ASSERT_TRUE(pattern) << pattern.error().text();
    pattern_ = std::move(*pattern);
  }
  void TearDown() override {
    if (program_) {
      EXPECT_EQ(close_editor_program(*program_, main_, overlay_), std::optional<DWORD>(0))
          << program_->error_output();
    }
  }
  void start(const fs::path& program, StartOptions options = {}) {
    auto ready = start_ready_program(program, box_, options);
    ASSERT_TRUE(ready) << ready.error().text();
    program_ = std::move(ready->process);
    main_ = ready->main;
    overlay_ = ready->overlay;
  }
  // The hotkey, the drag and Ctrl+R: the editor closes and the recording's windows appear.
  void record() {
    ASSERT_EQ(freeze_and_select(*program_, overlay_, kSelected, {750, 400}, kOverNothing), "");
    pump_for(200ms);
    ASSERT_TRUE(send_chord({VK_CONTROL, 'R'}));
    ASSERT_TRUE(pump_until([&] { return !IsWindowVisible(overlay_); }, 20s));
    ASSERT_TRUE(pump_until([&] { return program_->find_window(kPanelClass) != nullptr; }, 20s))
        << program_->error_output();
    EXPECT_TRUE(pump_until(
        [&] {
          return IsWindowVisible(program_->find_window(kFrameClass)) &&
                 IsWindowVisible(program_->find_window(kPanelClass));
        },
        10s));
  }
  // A press on the control panel's button at `at` once the program took the pointer there (the
  // button's hint shows): a loaded machine serves the panel late, and a press sent before the
  // move was taken can miss it.
  void click_panel_button(POINT at) {
    send_mouse(at);
    EXPECT_TRUE(pump_until([&] { return IsWindowVisible(program_->find_window(kHintClass)); }, 10s))
        << "the panel did not take the pointer at " << at.x << "," << at.y << "; "
        << ui_thread_state();
    send_mouse(at, MOUSEEVENTF_LEFTDOWN);
    send_mouse(at, MOUSEEVENTF_LEFTUP);
  }
  // Whether the program's UI thread answers a message within two seconds: tells a stalled
  // program from a lost click.
  std::string ui_thread_state() const {
    DWORD_PTR result = 0;
    const bool answers =
        SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
    return answers ? "the program's UI thread answers" : "the program's UI thread does not answer";
  }
  bool windows_gone() {
    return pump_until(
        [&] { return !program_->find_window(kPanelClass) && !program_->find_window(kFrameClass); },
        20s);
  }
  fs::path recordings() const { return box_.temp / "Tessivo" / "recordings"; }
  // The one recording's video, once its file has stopped growing.
  std::optional<fs::path> finished_video() {
    std::optional<fs::path> video;
    std::uintmax_t last = 0;
    int still = 0;
    pump_until(
        [&] {
          const auto folders = entries(recordings());
          if (folders.size() != 1) return false;
          video = folders[0] / "recording.mp4";
          std::error_code error;
          const auto size = fs::file_size(*video, error);
          still = (!error && size == last && size > 0) ? still + 1 : 0;
          last = size;
          return still >= 10;
        },
        30s);
    if (still < 10) return std::nullopt;
    return video;
  }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> pattern_;
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

TEST_F(Record, TheHotkeyOrATrayClickStopsAndTheFileHoldsTheSelection) {
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffmpeg);
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffprobe);
  start(fs::path(TESSIVO_RECORD_PROGRAM));
  const struct {
    const char* name;
    bool tray;
  } stops[] = {{"the hotkey", false}, {"a tray click", true}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    record();
    // The countdown, then a second and a half of film, watching what stands over the region.
    std::string over;
    const auto film_end = std::chrono::steady_clock::now() + 4500ms;
    do {
      pump_for(50ms);
      if (const std::string now = windows_over(kSelected);
          !now.empty() && over.find(now) == std::string::npos) {
        over += now;
      }
    } while (std::chrono::steady_clock::now() < film_end);
    if (stop.tray) {
      PostMessageW(main_, win::AppMessage::kTrayCallback, 1, WM_LBUTTONUP);
    } else {
      send_key(VK_SNAPSHOT);
    }
    ASSERT_TRUE(windows_gone()) << program_->error_output();
    EXPECT_FALSE(IsWindowVisible(overlay_));  // the stop took no screenshot
    const auto video = finished_video();
    ASSERT_TRUE(video) << program_->error_output();
    EXPECT_EQ(run_video_tool(VideoTool::Ffprobe,
                             {"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=width,height", "-of", "csv=p=0", tool_path(*video)}),
              "200,108\n");
    const fs::path raw = video->parent_path() / "frames.raw";
    run_video_tool(VideoTool::Ffmpeg, {"-v", "error", "-y", "-i", tool_path(*video), "-f",
                                       "rawvideo", "-pix_fmt", "bgra", tool_path(raw)});
    const std::string bytes = read_file(raw);
    const std::size_t frame = 200 * 108 * 4;
    ASSERT_GE(bytes.size() / frame, 30u);
    for (std::size_t at = 0; at + frame <= bytes.size(); at += frame * 7) {
      Image picture{std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(at),
                                         bytes.begin() + std::ptrdiff_t(at + frame)),
                    200, 108};
      const std::string mismatch = pattern_mismatch(picture, {kSelected.left, kSelected.top});
      EXPECT_EQ(mismatch, "") << "frame " << at / frame << "; over the region: " << over;
      if (!mismatch.empty()) {
        const std::string name = "record-frame-" + std::to_string(at / frame) + ".png";
        save_for_a_person({picture, kSelected.left, kSelected.top}, name.c_str());
      }
    }
    fs::remove_all(video->parent_path());  // the recorded window is not built: it keeps it
  }
  EXPECT_EQ(program_->error_output().find("The recording"), std::string::npos)
      << program_->error_output();
}

TEST_F(Record, AStopInTheCountdownLeavesNothing) {
  start(fs::path(TESSIVO_RECORD_PROGRAM));
  record();
  send_key(VK_SNAPSHOT);
  ASSERT_TRUE(windows_gone());
  EXPECT_TRUE(pump_until([&] { return entries(recordings()).empty(); }, 10s));
  pump_for(500ms);
  EXPECT_TRUE(entries(recordings()).empty());
  EXPECT_EQ(program_->error_output().find("The recording"), std::string::npos)
      << program_->error_output();
}

// Wine without a sound driver (the prefix's choice, read when the program first looks for a
// microphone) while the test runs: a device that does not open.
class NoSoundDriver {
 public:
  NoSoundDriver() {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key_, nullptr);
    wchar_t old[64] = L"";
    DWORD size = sizeof old;
    if (RegQueryValueExW(key_, L"Audio", nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
        ERROR_SUCCESS) {
      old_ = old;
    }
    RegSetValueExW(key_, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), 2);
  }
  ~NoSoundDriver() {
    if (old_) {
      RegSetValueExW(key_, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_->c_str()),
                     DWORD((old_->size() + 1) * 2));
    } else {
      RegDeleteValueW(key_, L"Audio");
    }
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  std::optional<std::wstring> old_;
};

// The microphone switched on does not open, which is told once; the recording goes on and is
// made without voice.
TEST_F(Record, AMicrophoneThatDoesNotOpenIsToldOnce) {
  start(fs::path(TESSIVO_RECORD_PROGRAM));
  std::optional<NoSoundDriver> no_driver(std::in_place);
  record();
  const HWND panel = program_->find_window(kPanelClass);
  RECT r{};
  GetWindowRect(panel, &r);
  // Laid out as the program lays it: the label, then Microphone, Pause and Stop.
  const PanelLayout layout = recording_control_panel(r.right - r.left - 8 - 3 * 32, false, 1);
  const auto centre = [&](std::size_t i) {
    const IntRect& b = layout.items[i].rect;
    return POINT{r.left + int32_t(b.left + b.right) / 2, r.top + int32_t(b.top + b.bottom) / 2};
  };
  click_panel_button(centre(0));
  send_mouse(kOverNothing);
  const std::string notice = "The microphone isn't available: ";
  EXPECT_TRUE(
      pump_until([&] { return program_->error_output().find(notice) != std::string::npos; }, 10s))
      << ui_thread_state() << "\n"
      << program_->error_output();
  no_driver.reset();
  pump_for(4000ms);
  click_panel_button(centre(2));  // Stop
  ASSERT_TRUE(windows_gone()) << ui_thread_state() << "\n" << program_->error_output();
  const auto video = finished_video();
  ASSERT_TRUE(video) << program_->error_output();
  EXPECT_FALSE(fs::exists(video->parent_path() / "voice.pcm"));
  const std::string out = program_->error_output();
  EXPECT_EQ(out.find(notice), out.rfind(notice)) << out;
  EXPECT_NE(out.find(notice + "Element not found. (0x80070490)"), std::string::npos) << out;
}

// tessivo.exe under Wine: Media Foundation has no MP4 writer here, so the recording stops at
// once with the writer's error; its windows close and its folder goes.
TEST_F(Record, WithoutAnMp4WriterTheRecordingStops) {
  start(fs::path(TESSIVO_PROGRAM));
  record();
  ASSERT_TRUE(windows_gone()) << program_->error_output();
  ASSERT_TRUE(pump_until(
      [&] { return program_->error_output().find("The recording stopped") != std::string::npos; },
      10s))
      << program_->error_output();
  EXPECT_NE(program_->error_output().find("(0x80070057)"), std::string::npos)
      << program_->error_output();
  EXPECT_TRUE(pump_until([&] { return entries(recordings()).empty(); }, 10s));
}

}  // namespace
}  // namespace tessivo::e2e

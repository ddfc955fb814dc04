// Recording in the program itself, watched from outside: the hotkey freezes a screen that shows
// the position pattern, a drag selects part of it and Ctrl+R films it. The recording test
// build writes the video through the tests' stand-in, read by ffprobe and ffmpeg, and opens its
// recorded window beside the fake WebView2 loader, whose page the test plays; tessivo.exe meets
// Wine's missing MP4 writer.
// ctest: microphone
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// clang-format off
#include <shellapi.h>
// clang-format on

#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/test_support.h"
#include "../support/video_tools.h"
#include "../support/win_screen.h"
#include "editor/panels.h"
#include "fake_loader.h"
#include "harness.h"
#include "pattern_window.h"
#include "recorded/recorded_page.h"
#include "settings/settings.h"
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
constexpr wchar_t kRecordedClass[] = L"Tessivo.recorded";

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

// The message box `owner` shows, among those of every program.
HWND owned_box(HWND owner) {
  for (HWND box = nullptr; (box = FindWindowExW(nullptr, box, L"#32770", nullptr));) {
    if (GetWindow(box, GW_OWNER) == owner) return box;
  }
  return nullptr;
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
  // The recording test build in the sandbox beside the fake WebView2 loader, saving into the
  // sandbox without asking or copying; the tests answer its message boxes themselves.
  void start_recorder() {
    Settings settings = Settings::default_for(0);
    settings.privacy_filter = false;  // no model downloads
    settings.autoupdate = false;
    settings.save.folder = win::narrow(saves().native());
    settings.save.name = "Clip";
    settings.save.ask = false;
    settings.save.copy = false;
    StartOptions options;
    options.environment[L"TESSIVO_FAKE_WEBVIEW_LOG"] = log_path().native();
    options.close_message_boxes = false;
    auto ready = start_with_settings(copy_program(box_, true, TESSIVO_RECORD_PROGRAM), box_,
                                     settings, options);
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
  fs::path saves() const { return (box_.root / "saves").make_preferred(); }
  fs::path log_path() const { return (box_.root / "webview.log").make_preferred(); }

  // The recorded window's page: what was posted to it, and a message from it.
  std::vector<nlohmann::json> posted() const {
    std::vector<nlohmann::json> out;
    for (const auto& line : read_fake_log(log_path())) {
      if (line.value("call", "") == "PostWebMessageAsJson" &&
          line.value("class", "") == "Tessivo.recorded") {
        out.push_back(nlohmann::json::parse(line.value("detail", ""), nullptr, false));
      }
    }
    return out;
  }
  // The page says `message`; the first later message of type `answer`, if any in time.
  std::optional<nlohmann::json> page_says(const nlohmann::json& message, const std::string& answer,
                                          std::chrono::milliseconds timeout = 60s) {
    const std::size_t before = posted().size();
    EXPECT_TRUE(command_fake(
        *program_,
        {{"command", "message"}, {"class", "Tessivo.recorded"}, {"text", message.dump()}}))
        << message;
    std::optional<nlohmann::json> found;
    if (answer.empty()) return found;
    pump_until(
        [&] {
          const auto all = posted();
          for (std::size_t i = before; i < all.size(); ++i) {
            if (all[i].value("type", "") == answer) found = all[i];
          }
          return found.has_value();
        },
        timeout);
    return found;
  }
  // The fake hears the page only once its navigation has run, which its log does not show:
  // the page says "ready" until "init" comes.
  std::optional<nlohmann::json> page_ready() {
    for (int tries = 0; tries < 10; ++tries) {
      if (auto init = page_says({{"type", "ready"}}, "init", 3s)) return init;
    }
    return std::nullopt;
  }
  // The recorded window once the stopped recording opened it.
  HWND recorded_window(HWND other = nullptr) {
    HWND window = nullptr;
    pump_until(
        [&] {
          window = program_->find_window(kRecordedClass);
          return window && window != other && IsWindowVisible(window);
        },
        30s);
    return window != other ? window : nullptr;
  }
  // WM_CLOSE on the recorded window and the question answered; its text.
  std::string answer_closing(HWND window, int button) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    HWND box = nullptr;
    wchar_t text[128] = L"";
    pump_until(
        [&] {
          box = owned_box(window);
          // Once its text is there: a box still being made has none yet.
          return box && GetDlgItemTextW(box, 0xFFFF, text, 128) > 0;
        },
        10s);
    if (!box) return "(no question)";
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(box, button)));
    return win::narrow(text);
  }
  // Films the selection for about `film` after the countdown, clicking across it when asked,
  // and stops with the hotkey; the recording's folder.

  std::optional<fs::path> film(std::chrono::milliseconds film, bool crossing) {
    const auto before = entries(recordings());
    record();
    pump_for(3200ms);
    const auto end = std::chrono::steady_clock::now() + film;
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
      // A pointer over the pattern shows no cursor under Wine: its clicks' rings change the
      // frames instead.
      if (crossing && i % 5 == 0) click_at({kSelected.left + 20 + (i * 9) % 160, 400});
      pump_for(50ms);
    }
    send_mouse(kOverNothing);
    send_key(VK_SNAPSHOT);
    if (!windows_gone()) return std::nullopt;
    for (const auto& folder : entries(recordings())) {
      if (std::find(before.begin(), before.end(), folder) == before.end()) return folder;
    }
    return std::nullopt;
  }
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
  start_recorder();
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
    // The recorded window opened on it stands over the pattern: closed without saving.
    const HWND window = recorded_window();
    ASSERT_TRUE(window) << program_->error_output();
    EXPECT_EQ(answer_closing(window, IDNO), "Save the recording?");
    EXPECT_TRUE(pump_until([&] { return entries(recordings()).empty(); }, 10s));
  }
  EXPECT_EQ(program_->error_output().find("The recording"), std::string::npos)
      << program_->error_output();
}

TEST_F(Record, AStopInTheCountdownLeavesNothing) {
  start_recorder();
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
  start_recorder();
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

// The frames of a GIF as ImageMagick reads them, each the whole picture (blue, green, red, alpha).
std::vector<Image> gif_frames(const fs::path& gif, uint32_t width, uint32_t height) {
  const fs::path raw = gif.parent_path() / "frames.bgra";
  run_video_tool(VideoTool::Convert,
                 {tool_path(gif), "-coalesce", "-depth", "8", "-adjoin", "bgra:" + tool_path(raw)});
  const std::string bytes = read_file(raw);
  const std::size_t size = std::size_t{width} * height * 4;
  std::vector<Image> frames;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    frames.push_back({std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(at),
                                           bytes.begin() + std::ptrdiff_t(at + size)),
                      width, height});
  }
  return frames;
}

// How far a frame's colours are from the pattern's at `origin`, on average per channel: the
// GIF's palette moves them a little, another place or picture a lot.
double pattern_distance(const Image& frame, POINT origin) {
  double sum = 0;
  for (uint32_t y = 0; y < frame.height; ++y) {
    for (uint32_t x = 0; x < frame.width; ++x) {
      const uint8_t* p = frame.pixels.data() + (std::size_t{y} * frame.width + x) * 4;
      const COLORREF c = pattern_colour(origin.x + int32_t(x), origin.y + int32_t(y));
      sum += std::abs(p[2] - GetRValue(c)) + std::abs(p[1] - GetGValue(c)) +
             std::abs(p[0] - GetBValue(c));
    }
  }
  return sum / (3.0 * frame.width * frame.height);
}

// The recorded window on the pointer crossing the pattern: its size, the page's "init", a GIF
// of the whole recording saved into the save folder, the window and the folder gone.
TEST_F(Record, TheRecordedWindowSavesAGifOfThePattern) {
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffprobe);
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Convert);
  ASSERT_NO_FATAL_FAILURE(start_recorder());
  const auto folder = film(1500ms, true);
  ASSERT_TRUE(folder) << program_->error_output();
  const HWND window = recorded_window();
  ASSERT_TRUE(window) << program_->error_output();
  RECT work{}, client{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetClientRect(window, &client);
  const ClientSize size =
      recorded_client_size(200, 108, work.right - work.left, work.bottom - work.top, 96);
  EXPECT_EQ(client.right, size.width);
  EXPECT_EQ(client.bottom, size.height);

  const auto init = page_ready();
  ASSERT_TRUE(init) << fake_failure_report(log_path(), *program_);
  EXPECT_EQ((*init)["format"], "gif");
  const std::string details = (*init)["details"];
  EXPECT_TRUE(details.ends_with(" fps · GDI")) << details;
  EXPECT_EQ((*init)["url"], "https://recording.tessivo.example/recording.mp4");
  const double seconds = (*init)["seconds"];

  const auto prepared =
      page_says({{"type", "prepare"}, {"format", "gif"}, {"from", 0}, {"to", seconds}}, "prepared");
  ASSERT_TRUE(prepared) << fake_failure_report(log_path(), *program_);
  EXPECT_EQ((*prepared)["size"], "200×108");
  page_says({{"type", "save"}}, "");
  ASSERT_TRUE(pump_until([&] { return !IsWindow(window); }, 20s)) << program_->error_output();
  const fs::path gif = saves() / "Clip.gif";
  EXPECT_NE(program_->error_output().find("Recording saved: " + win::narrow(gif.native())),
            std::string::npos)
      << program_->error_output();
  EXPECT_TRUE(pump_until([&] { return !fs::exists(*folder); }, 10s));

  EXPECT_EQ(
      run_video_tool(VideoTool::Ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=width,height", "-of", "csv=p=0", tool_path(gif)}),
      "200,108\n");
  // About 15 frames a second, their delays summing to the length.
  std::istringstream delays(
      run_video_tool(VideoTool::Convert, {tool_path(gif), "-format", "%T\n", "info:"}));
  int frames = 0, centiseconds = 0;
  for (int d = 0; delays >> d; ++frames) centiseconds += d;
  EXPECT_NEAR(centiseconds / 100.0, seconds, 0.15);
  EXPECT_GE(frames, int(seconds * 15 * 0.6)) << "a still screen would give one frame";
  EXPECT_LE(frames, int(seconds * 15) + 2);
  const std::vector<Image> pictures = gif_frames(gif, 200, 108);
  ASSERT_EQ(int(pictures.size()), frames);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const double distance = pattern_distance(pictures[i], {kSelected.left, kSelected.top});
    EXPECT_LT(distance, 14) << "frame " << i;
    // One pixel off is far off: the frame shows this place, not its neighbour.
    EXPECT_GT(pattern_distance(pictures[i], {kSelected.left + 1, kSelected.top + 1}), distance);
  }
}

// A trimmed video export, a recording stopped while the last one's window is open, a copy of
// the whole recording on the clipboard, and No to the closing question.
TEST_F(Record, TheRecordedWindowTrimsCopiesAndAsks) {
  TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffprobe);
  ASSERT_NO_FATAL_FAILURE(start_recorder());
  const auto first = film(1500ms, false);
  ASSERT_TRUE(first) << program_->error_output();
  const HWND first_window = recorded_window();
  ASSERT_TRUE(first_window) << program_->error_output();
  const auto init = page_ready();
  ASSERT_TRUE(init) << fake_failure_report(log_path(), *program_);
  const double seconds = (*init)["seconds"];
  ASSERT_TRUE(page_says({{"type", "prepare"}, {"format", "video"}, {"from", 0.5}, {"to", seconds}},
                        "prepared"))
      << fake_failure_report(log_path(), *program_);
  // The trimmed export starts at 0 and keeps the range's length.
  std::istringstream times(run_video_tool(
      VideoTool::Ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                           "packet=pts_time", "-of", "csv=p=0", tool_path(*first / "1.mp4")}));
  std::vector<double> pts;
  for (double t = 0; times >> t;) pts.push_back(t);
  ASSERT_FALSE(pts.empty());
  EXPECT_NEAR(pts.front(), 0, 0.034);  // the first kept frame, less than a frame after 0
  EXPECT_NEAR(pts.back(), seconds - 0.5, 0.1);

  // Out of the pattern's way, then the next recording replaces it.
  SetWindowPos(first_window, nullptr, 1250, 810, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const auto second = film(1000ms, false);
  ASSERT_TRUE(second) << program_->error_output();
  const HWND second_window = recorded_window(first_window);
  ASSERT_TRUE(second_window) << program_->error_output();
  EXPECT_FALSE(IsWindow(first_window));
  EXPECT_TRUE(pump_until([&] { return !fs::exists(*first); }, 10s));

  const std::string recorded = read_file(*second / "recording.mp4");
  const auto init2 = page_ready();
  ASSERT_TRUE(init2);
  const double length = (*init2)["seconds"];
  ASSERT_TRUE(page_says({{"type", "prepare"}, {"format", "video"}, {"from", 0}, {"to", length}},
                        "prepared"));
  page_says({{"type", "copy"}}, "");
  ASSERT_TRUE(pump_until([&] { return !IsWindow(second_window); }, 20s));
  const fs::path saved = saves() / "Clip.mp4";
  EXPECT_EQ(read_file(saved), recorded);
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  wchar_t file[MAX_PATH] = L"";
  if (drop) DragQueryFileW(drop, 0, file, MAX_PATH);
  CloseClipboard();
  EXPECT_EQ(fs::path(file), saved);
  EXPECT_TRUE(pump_until([&] { return !fs::exists(*second); }, 10s));

  // Closing asks; No closes without saving and the folder goes.
  const auto third = film(500ms, false);
  ASSERT_TRUE(third) << program_->error_output();
  const HWND third_window = recorded_window();
  ASSERT_TRUE(third_window);
  EXPECT_EQ(answer_closing(third_window, IDNO), "Save the recording?");
  EXPECT_TRUE(pump_until([&] { return !IsWindow(third_window); }, 10s));
  EXPECT_TRUE(pump_until([&] { return !fs::exists(*third); }, 10s));
  EXPECT_EQ(entries(saves()).size(), 1u);
}

}  // namespace
}  // namespace tessivo::e2e

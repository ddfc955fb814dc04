// ctest: desktop
// video: stand-in
// The recorded window in this process on the fake WebView2, with real export threads on a
// recording of the stand-in: the set-up and the folder's mapping, exports judged by
// generation, closing during an export, the closing question answered from another thread,
// and saving with real files and the real clipboard.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/embedded.h"
#include "browser_fixture.h"
#include "editor/editor_host.h"
#include "recorded/recorded_page.h"
#include "video/media_formats.h"
#include "video/video_writer.h"
#include "win/app/app_state.h"
#include "win/base/files.h"
#include "win/base/text.h"
#include "win/recorded/recorded.h"
#include "win/recorded/recorded_messages.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::error_stream_of;
using test::pump_until;
using test::windows_path;

constexpr uint32_t kWidth = 320, kHeight = 240;

// `frames` frames at 30 a second, each a grey of its own, as the recording thread leaves it.
Recording make_recording(const fs::path& folder, int frames) {
  fs::create_directories(folder);
  const fs::path video = folder / "recording.mp4";
  auto writer = VideoWriter::open(video, kWidth, kHeight, std::nullopt);
  EXPECT_TRUE(writer) << writer.error().text();
  for (int k = 0; k < frames && writer; ++k) {
    const std::vector<uint8_t> frame(std::size_t{kWidth} * kHeight * 4, uint8_t(k * 37));
    EXPECT_TRUE(writer->write_frame(frame, kWidth * 4, k * kFrameDuration, kFrameDuration));
  }
  if (writer) EXPECT_TRUE(writer->finish());
  return Recording{video,  std::nullopt, kMethodGdi, frames / 30.0, uint64_t(frames),
                   kWidth, kHeight};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error))
    out.push_back(narrow(e.path().filename().native()));
  std::sort(out.begin(), out.end());
  return out;
}

// The message box `owner` shows, among those of every program.
HWND owned_box(HWND owner) {
  for (HWND box = nullptr; (box = FindWindowExW(nullptr, box, L"#32770", nullptr));) {
    if (GetWindow(box, GW_OWNER) == owner) return box;
  }
  return nullptr;
}

// Clicks a button of the message box that `owner` shows, from a thread of its own.
class Answerer {
 public:
  Answerer(HWND owner, int button)
      : thread_([this, owner, button] {
          for (int i = 0; i < 500 && !stop_; ++i) {
            HWND box = owned_box(owner);
            wchar_t text[128] = L"";
            // Once its text is there: a box still being made has none yet.
            if (box && GetDlgItemTextW(box, 0xFFFF, text, 128) > 0) {
              seen_ = narrow(text);
              PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           LPARAM(GetDlgItem(box, button)));
              return;
            }
            Sleep(20);
          }
        }) {}
  ~Answerer() { (void)seen(); }
  std::string seen() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  std::atomic<bool> stop_ = false;
  std::string seen_;
  std::thread thread_;
};

class RecordedWindow : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    fake_.set_busy_probe([] { return browser_windows_borrowed() || recorded_window_borrowed(); });
    Settings settings = Settings::default_for(0);
    settings.save.folder = narrow(saves_.native());
    settings.save.name = "Clip";
    settings.save.ask = false;
    settings.save.copy = false;
    store_app_state(AppState{dir_ / "settings.toml", std::nullopt,
                             std::make_shared<const Settings>(settings), nullptr, std::nullopt,
                             std::nullopt, SignedIn::unknown});
  }
  void TearDown() override {
    close_recorded_window();
    drop_app_state();
    BrowserTest::TearDown();
  }

  // The window opened on the recording and its page set up.
  HWND opened(Recording recording) {
    open_recorded_window(std::move(recording));
    settle();
    const HWND window = recorded_window();
    EXPECT_NE(window, nullptr);
    return window;
  }
  void page_says(HWND window, const json& message) {
    fake_.raise_web_message(window, wide(message.dump()));
  }
  // Serves the window until its page got a message of that type.
  bool page_got(HWND window, const std::string& type, std::chrono::milliseconds timeout = 20s) {
    return pump_until(
        [&] {
          const auto types = posted_types(window);
          return std::find(types.begin(), types.end(), type) != types.end();
        },
        timeout);
  }

  fs::path dir_ = windows_path(test::fresh_dir());
  fs::path folder_ = dir_ / "recordings" / "1700";
  fs::path saves_ = dir_ / "saves";
};

TEST_F(RecordedWindow, OpensSizedByTheVideoWithItsFolderMappedBeforeTheMessages) {
  const Recording recording = make_recording(folder_, 30);
  const HWND window = opened(recording);
  ASSERT_TRUE(window);
  wchar_t name[64] = L"", title[64] = L"";
  GetClassNameW(window, name, 64);
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(name, L"Tessivo.recorded");
  EXPECT_EQ(narrow(title), "Recording — Tessivo");
  EXPECT_EQ(DWORD(GetWindowLongW(window, GWL_STYLE)) &
                (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_MAXIMIZEBOX),
            DWORD(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint({200, 200}, MONITOR_DEFAULTTONEAREST), &info);
  const ClientSize size =
      recorded_client_size(kWidth, kHeight, info.rcWork.right - info.rcWork.left,
                           info.rcWork.bottom - info.rcWork.top, 96);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, size.width);
  EXPECT_EQ(client.bottom, size.height);
  EXPECT_EQ(size.width, 620);  // at least 620 wide
  EXPECT_EQ(size.height, int32_t(kHeight + 96));

  std::vector<std::string> set_up;
  for (const auto& c : fake_.call_names(window)) {
    if (c == "put_DefaultBackgroundColor" || c == "SetVirtualHostNameToFolderMapping" ||
        c.rfind("add_", 0) == 0 || c == "NavigateToString" || c == "MoveFocus") {
      set_up.push_back(c);
    }
  }
  EXPECT_EQ(set_up, (std::vector<std::string>{
                        "put_DefaultBackgroundColor", "SetVirtualHostNameToFolderMapping",
                        "add_NavigationStarting", "add_NewWindowRequested",
                        "add_WebMessageReceived", "NavigateToString", "MoveFocus"}));
  for (const auto& c : fake_.calls()) {
    if (c.window != window) continue;
    if (c.name == "put_DefaultBackgroundColor") EXPECT_EQ(c.detail, "255,28,28,28");
    if (c.name == "SetVirtualHostNameToFolderMapping")
      EXPECT_EQ(c.detail, "recording.tessivo.example " + narrow(folder_.native()) + " 1");
    if (c.name == "NavigateToString")
      EXPECT_EQ(c.detail, std::string(*embedded::find("pages/recorded.html")));
    if (c.name == "put_AreDefaultContextMenusEnabled") EXPECT_EQ(c.detail, "0");
  }

  page_says(window, {{"type", "ready"}});
  ASSERT_EQ(page_messages(window).size(), 1u);
  EXPECT_EQ(page_messages(window)[0], recorded_init_message(recording));
  EXPECT_EQ(page_messages(window)[0]["url"], "https://recording.tessivo.example/recording.mp4");
}

TEST_F(RecordedWindow, TheMappingRefusedClosesTheWindowAndDeletesTheFolder) {
  fake_.fail_at_once("SetVirtualHostNameToFolderMapping", E_ACCESSDENIED);
  std::string said;
  said = error_stream_of([&] {
    open_recorded_window(make_recording(folder_, 3));
    settle();
  });
  EXPECT_EQ(recorded_window(), nullptr);
  EXPECT_EQ(said, "The recording didn't open: " + system_message(DWORD(E_ACCESSDENIED)) + "\n");
  EXPECT_TRUE(pump_until([&] { return !fs::exists(folder_); }, 10s));
}

TEST_F(RecordedWindow, ReportsOfAnOlderGenerationAreDroppedAndTheirFileDeleted) {
  const HWND window = opened(make_recording(folder_, 3));
  page_says(window, {{"type", "prepare"}, {"format", "gif"}, {"from", 0}, {"to", 0.1}});
  page_says(window, {{"type", "prepare"}, {"format", "gif"}, {"from", 0}, {"to", 0.1}});
  ASSERT_TRUE(page_got(window, "prepared"));
  fake_.clear_calls();
  // A late finished file of generation 1, and progress of 1 and of 2.
  const fs::path late = folder_ / "late.mp4";
  test::write_file(late, "video");
  auto result = std::make_unique<ExportResult>(
      ExportResult{ExportResult::Done{ExportedFile{late, 5, kWidth, kHeight, true}}});
  ASSERT_TRUE(PostMessageW(window, kExportDone, 1, LPARAM(result.release())));
  PostMessageW(window, kExportProgress, 1, 10);
  PostMessageW(window, kExportProgress, 2, 77);
  test::pump_for(200ms);
  EXPECT_FALSE(fs::exists(late));
  EXPECT_EQ(page_messages(window), (std::vector<json>{{{"type", "progress"}, {"percent", 77}}}));
}

TEST_F(RecordedWindow, ThreeQuickPreparesLeaveOnlyTheLastExport) {
  const HWND window = opened(make_recording(folder_, 90));
  for (int i = 0; i < 3; ++i)
    page_says(window, {{"type", "prepare"}, {"format", "gif"}, {"from", 0}, {"to", 3}});
  ASSERT_TRUE(page_got(window, "prepared"));
  test::pump_for(500ms);  // the cancelled ones' results too
  std::vector<json> ends;
  for (const auto& m : page_messages(window)) {
    if (m["type"] != "progress") ends.push_back(m);
  }
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["type"], "prepared");
  EXPECT_EQ(ends[0]["size"], "320×240");
  EXPECT_EQ(ends[0]["bytes"], fs::file_size(folder_ / "3.gif"));
  EXPECT_EQ(names_in(folder_), (std::vector<std::string>{"3.gif", "recording.mp4"}));
}

TEST_F(RecordedWindow, ClosingDuringAnExportDeletesTheFolder) {
  const HWND window = opened(make_recording(folder_, 300));
  page_says(window, {{"type", "prepare"}, {"format", "video"}, {"from", 0.5}, {"to", 9.5}});
  ASSERT_TRUE(page_got(window, "progress"));
  close_recorded_window();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(pump_until([&] { return !fs::exists(folder_); }, 10s)) << [&] {
    std::string left;
    for (const auto& n : names_in(folder_)) left += n + " ";
    return left;
  }();
}

TEST_F(RecordedWindow, TheClosingQuestionAnsweredFromAnotherThread) {
  const struct {
    const char* name;
    bool broken;  // the export fails
    int button;
    bool stays;
    bool saved;
  } cases[] = {
      {"Yes before the export is ready saves when it arrives", false, IDYES, false, true},
      {"Yes after a failure does nothing", true, IDYES, true, false},
      {"No closes without saving", false, IDNO, false, false},
      {"Cancel leaves the window", false, IDCANCEL, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(saves_);
    fs::path folder = dir_ / "recordings" / std::to_string(c.button + c.broken * 10);
    Recording recording = make_recording(folder, 30);
    if (c.broken) test::write_file(recording.path, "not a video");
    const HWND window = opened(recording);
    page_says(window, {{"type", "prepare"}, {"format", "gif"}, {"from", 0}, {"to", 1}});
    if (c.broken) ASSERT_TRUE(page_got(window, "failed"));
    {
      Answerer answer(window, c.button);
      SendMessageW(window, WM_CLOSE, 0, 0);
      EXPECT_EQ(answer.seen(), "Save the recording?");
    }
    if (c.saved) pump_until([&] { return !IsWindow(window); }, 20s);
    test::pump_for(300ms);
    EXPECT_EQ(IsWindow(window) != FALSE, c.stays);
    EXPECT_EQ(names_in(saves_),
              c.saved ? std::vector<std::string>{"Clip.gif"} : std::vector<std::string>{});
    if (!c.stays) EXPECT_TRUE(pump_until([&] { return !fs::exists(folder); }, 10s));
    close_recorded_window();
  }
}

TEST_F(RecordedWindow, CopySavesTheFileAndPutsItOnTheClipboard) {
  const Recording recording = make_recording(folder_, 30);
  const std::string bytes = test::read_file(recording.path);
  const HWND window = opened(recording);
  page_says(window, {{"type", "prepare"}, {"format", "video"}, {"from", 0}, {"to", 1}});
  ASSERT_TRUE(page_got(window, "prepared"));
  const std::string said = error_stream_of([&] {
    page_says(window, {{"type", "copy"}});
    test::pump_for(100ms);
  });
  const fs::path saved = saves_ / "Clip.mp4";
  EXPECT_EQ(said, "Recording saved and copied: " + narrow(saved.native()) + "\n");
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(test::read_file(saved), bytes);  // the whole recording, copied
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  wchar_t file[MAX_PATH] = L"";
  const UINT count = drop ? DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) : 0;
  if (drop) DragQueryFileW(drop, 0, file, MAX_PATH);
  CloseClipboard();
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(fs::path(file), saved);
  EXPECT_TRUE(pump_until([&] { return !fs::exists(folder_); }, 10s));
}

TEST_F(RecordedWindow, ReplacingAFileTheUserChose) {
  const fs::path folder = dir_ / "files";
  fs::create_directories(folder);
  const std::string old_bytes(1 << 20, 'o');
  const std::string new_bytes(1 << 20, 'n');
  const fs::path target = folder / "target.gif";
  const fs::path source = folder / "1.gif";

  // Replaced whole.
  test::write_file(target, old_bytes);
  test::write_file(source, new_bytes);
  ASSERT_TRUE(move_replacing(source, target));
  EXPECT_EQ(test::read_file(target), new_bytes);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"target.gif"}));

  // A target held by another program stays as it was, with no file left beside it.
  test::write_file(target, old_bytes);
  test::write_file(source, new_bytes);
  {
    UniqueFile held(CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(move_replacing(source, target));
  }
  EXPECT_EQ(test::read_file(target), old_bytes);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"1.gif", "target.gif"}));

  // Without the dialog nothing is written over: a taken name is refused as taken.
  const auto refused = move_to_new(source, target);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(is_file_exists_error(refused.error())) << refused.error().text();
  EXPECT_EQ(test::read_file(target), old_bytes);
  ASSERT_TRUE(move_to_new(source, folder / "new.gif"));
  EXPECT_EQ(test::read_file(folder / "new.gif"), new_bytes);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"new.gif", "target.gif"}));
}

}  // namespace
}  // namespace tessivo::win

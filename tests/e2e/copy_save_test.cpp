// Copying and saving in tessivo.exe itself, watched from outside: the program freezes a screen
// that shows the position pattern, a drag selects part of it, and the keys carry it out. What
// arrives is read as another program would: the clipboard's CF_DIB, and the PNG file decoded
// by Windows' own codec; every pixel must be the pattern's at its screen position.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "image/png.h"
#include "pattern_window.h"
#include "pictures.h"
#include "settings/settings.h"
#include "win/base/text.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

// The pattern, and the part of it that the drag of `select` takes.
constexpr RECT kPattern{400, 200, 1300, 800};
constexpr RECT kSelected{650, 350, 850, 460};
constexpr POINT kOverNothing{100, 100};

namespace fs = std::filesystem;
using namespace test;

std::string text_of(const fs::path& path) { return win::narrow(path.native()); }

// The save dialog this process shows, once it is visible.
HWND find_dialog(DWORD process) {
  struct Search {
    DWORD pid;
    HWND found = nullptr;
  } search{process};
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        wchar_t name[16] = L"";
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        GetClassNameW(h, name, 16);
        if (pid != s->pid || std::wstring_view(name) != L"#32770" || !IsWindowVisible(h)) {
          return TRUE;
        }
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Answers the program's save dialog as a person would: types `file` into its name box and
// presses Save, or, without a file, presses Cancel. True once the dialog has gone.
bool answer_dialog(DWORD process, const std::optional<fs::path>& file) {
  HWND dialog = nullptr;
  if (!wait_until([&] { return (dialog = find_dialog(process)) != nullptr; }, 20s)) return false;
  if (file) {
    HWND box = nullptr;
    wait_until(
        [&] {
          box = GetDlgItem(dialog, 0x47C /*cmb13*/);
          if (!box) box = GetDlgItem(dialog, 0x480 /*edt1*/);
          return box != nullptr;
        },
        5s);
    if (!box) return false;
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file->c_str()));
  }
  PostMessageW(dialog, WM_COMMAND, file ? IDOK : IDCANCEL, 0);
  return wait_until([&] { return !IsWindow(dialog); }, 20s);
}

class CopySave : public PatternTest {
 protected:
  CopySave() : PatternTest(kPattern, kOverNothing) {}

  void TearDown() override {
    close_program();
    PatternTest::TearDown();
  }
  void close_program() {
    if (!program_) return;
    // The editor may not have the keyboard after a dialog: it closes on WM_CLOSE too.
    if (IsWindowVisible(overlay_)) PostMessageW(overlay_, WM_CLOSE, 0, 0);
    pump_until([&] { return !IsWindowVisible(overlay_); }, 10s);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(program_->wait_for_exit(30s), std::optional<DWORD>(0)) << program_->error_output();
  }

  // The program with these `save` settings, in English.
  void start(const Save& save, bool close_message_boxes = true) {
    Settings settings = Settings::default_for(0);
    settings.save = save;
    settings.privacy_filter = false;  // no model downloads
    StartOptions options;
    options.close_message_boxes = close_message_boxes;
    auto ready = start_with_settings(fs::path(TESSIVO_PROGRAM), box_, settings, options);
    ASSERT_TRUE(ready) << ready.error().text();
    program_ = std::move(ready->process);
    main_ = ready->main;
    overlay_ = ready->overlay;
  }
  Save saving_to(const fs::path& folder, bool copy) {
    Save save;
    save.copy = copy;
    save.folder = text_of(folder);
    save.name = "shot";
    return save;
  }

  // The hotkey freezes the screen, then a drag selects kSelected. A hidden overlay can stay on
  // the X server's screen a moment longer: the screen must show the bare pattern again first,
  // or the next freeze takes the last editor's frame into its picture.
  void select() {
    ASSERT_EQ(freeze_and_select(*program_, overlay_, kSelected, {750, 400}, kOverNothing), "");
  }
  // The screen once two readings in a row agree.
  ScreenImage settled_screen() {
    ScreenImage last;
    return screen_when(
        [&](const ScreenImage& s) {
          const bool settled = s.image.pixels == last.image.pixels;
          last = s;
          return settled;
        },
        10s);
  }
  bool overlay_hidden() {
    return pump_until([&] { return !IsWindowVisible(overlay_); }, 20s);
  }
  bool error_output_has(const std::string& text) {
    return pump_until([&] { return program_->error_output().find(text) != std::string::npos; },
                      10s);
  }

  void expect_pattern_on_the_clipboard() {
    const auto dib = clipboard_dib();
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->header.biSize, 40u);
    EXPECT_EQ(dib->header.biBitCount, 32);
    EXPECT_EQ(dib->header.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(dib->header.biWidth, kSelected.right - kSelected.left);
    EXPECT_EQ(dib->header.biHeight, kSelected.bottom - kSelected.top);  // positive: bottom-up
    EXPECT_EQ(dib->size, 40u + std::size_t(dib->header.biWidth) * dib->header.biHeight * 4);
    EXPECT_EQ(pattern_mismatch(dib->picture, {kSelected.left, kSelected.top}), "");
  }
  void expect_pattern_in(const fs::path& file) {
    ASSERT_TRUE(fs::exists(file)) << text_of(file);
    const auto picture = decode_with_wic(file);
    ASSERT_TRUE(picture) << text_of(file);
    EXPECT_EQ(picture->width, uint32_t(kSelected.right - kSelected.left));
    EXPECT_EQ(picture->height, uint32_t(kSelected.bottom - kSelected.top));
    EXPECT_EQ(pattern_mismatch(*picture, {kSelected.left, kSelected.top}), "");
  }

  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

TEST_F(CopySave, EnterAndCtrlCPutTheSelectionOnTheClipboard) {
  start(saving_to(box_.root / "shots", false));
  const std::initializer_list<WORD> enter{VK_RETURN}, ctrl_c{VK_CONTROL, 'C'};
  for (const auto keys : {enter, ctrl_c}) {
    SCOPED_TRACE(keys.size() == 1 ? "Enter" : "Ctrl+C");
    ASSERT_TRUE(put_text_on_clipboard());
    select();
    ASSERT_TRUE(send_chord(keys));
    ASSERT_TRUE(overlay_hidden()) << program_->error_output();
    expect_pattern_on_the_clipboard();
  }
  EXPECT_FALSE(fs::exists(box_.root / "shots"));
}

TEST_F(CopySave, CtrlSSavesUnderAFreeNameAndCopiesToo) {
  const fs::path folder = box_.root / "shots";  // made by the first save
  start(saving_to(folder, true));
  for (const fs::path name : {L"shot.png", L"shot (2).png"}) {
    ASSERT_TRUE(put_text_on_clipboard());
    select();
    ASSERT_TRUE(send_chord({VK_CONTROL, 'S'}));
    ASSERT_TRUE(overlay_hidden()) << program_->error_output();
    expect_pattern_in(folder / name);
    EXPECT_TRUE(error_output_has("Screenshot saved and copied: " + text_of(folder / name) + "\n"))
        << program_->error_output();
    expect_pattern_on_the_clipboard();
  }
}

TEST_F(CopySave, CtrlShiftSAsksWhereAndACancelLeavesTheEditorAsItWas) {
  start(saving_to(box_.root / "shots", true), false);
  const fs::path chosen = box_.root / "chosen.png";
  select();
  std::atomic<bool> answered{false};
  std::thread person([&] { answered = answer_dialog(program_->id(), chosen); });
  ASSERT_TRUE(send_chord({VK_CONTROL, VK_SHIFT, 'S'}));
  ASSERT_TRUE(pump_until([&] { return !IsWindowVisible(overlay_); }, 30s))
      << program_->error_output();
  person.join();
  EXPECT_TRUE(answered);
  expect_pattern_in(chosen);
  pump_for(300ms);
  EXPECT_EQ(program_->error_output().find("Screenshot saved"), std::string::npos)
      << program_->error_output();
  EXPECT_FALSE(fs::exists(box_.root / "shots"));

  select();
  const ScreenImage before = settled_screen();
  for (const POINT p : samples(kSelected, 10, 13)) {  // clear of the handles
    ASSERT_EQ(before.at(p.x, p.y), pattern_colour(p.x, p.y)) << p.x << "," << p.y;
  }
  std::thread canceller([&] { answered = answer_dialog(program_->id(), std::nullopt); });
  ASSERT_TRUE(send_chord({VK_CONTROL, VK_SHIFT, 'S'}));
  pump_until([&] { return answered.load(); }, 30s);
  canceller.join();
  EXPECT_TRUE(answered);
  // Still open and shown as before the dialog, where the dialog stood too.
  EXPECT_TRUE(IsWindowVisible(overlay_));
  const ScreenImage after =
      screen_when([&](const ScreenImage& s) { return s.image.pixels == before.image.pixels; }, 10s);
  EXPECT_TRUE(after.image.pixels == before.image.pixels);
  save_for_a_person(after, "copy_save_cancelled.png");
  EXPECT_FALSE(fs::exists(box_.root / "shots"));
}

TEST_F(CopySave, AFolderThatCannotBeMadeIsReportedAndTheEditorStays) {
  write_file(box_.root / "file", "not a folder");
  const fs::path folder = box_.root / "file" / "shots";
  start(saving_to(folder, false));
  select();
  ASSERT_TRUE(send_chord({VK_CONTROL, 'S'}));
  EXPECT_TRUE(error_output_has("Couldn't save: " + text_of(folder) + ": "))
      << program_->error_output();
  EXPECT_TRUE(IsWindowVisible(overlay_));
  EXPECT_EQ(read_file(box_.root / "file"), "not a folder");
}

}  // namespace
}  // namespace tessivo::e2e

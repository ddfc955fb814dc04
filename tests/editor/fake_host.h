#pragma once
// A host for the editor without a window: it hands out a prepared frozen screen and a back
// buffer of plain memory, and records what the editor asks of it. Its timers run on a fake
// clock that the test advances; its clipboard, dialog, folders and files are plain values
// that a test can make fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "editor/editor.h"
#include "editor/editor_host.h"
#include "shell/paths.h"

namespace tessivo::test {

struct TextLog {
  std::vector<ChromeText> drawn;
  int flushes = 0;
  bool measure_fails = false;
  // Drawn texts also fill their measured box, centred in their rectangle, in their colour, so
  // that where a text lands shows in the pixels.
  bool paint_boxes = false;
};

// Texts measure 6 px a byte and the font size plus 2 high.
inline TextSize fake_text_size(std::string_view text, int32_t size) {
  return {int32_t(text.size()) * 6, size + 2};
}

class FakeSurface final : public EditorSurface {
 public:
  FakeSurface(Pixmap pixels, TextLog& log) : pixels_(std::move(pixels)), log_(&log) {}
  std::optional<PixmapView> pixels() override { return pixels_.view(); }
  void flush() override { ++log_->flushes; }
  std::optional<TextSize> measure_text(std::string_view text, int32_t size) override {
    if (log_->measure_fails) return std::nullopt;
    return fake_text_size(text, size);
  }
  void draw_text(const ChromeText& text) override {
    log_->drawn.push_back(text);
    if (log_->paint_boxes) paint_box(text);
  }

  Pixmap& pixmap() { return pixels_; }

 private:
  void paint_box(const ChromeText& text) {
    const TextSize size = fake_text_size(text.text, text.size);
    const int64_t x = text.rect.left + (text.rect.width() - size.width) / 2;
    const int64_t y = text.rect.top + (text.rect.height() - size.height) / 2;
    const uint8_t bgra[4] = {uint8_t(text.colour >> 16), uint8_t(text.colour >> 8),
                             uint8_t(text.colour), 255};
    for (int64_t py = std::max<int64_t>(y, 0);
         py < std::min<int64_t>(y + size.height, pixels_.height()); ++py) {
      for (int64_t px = std::max<int64_t>(x, 0);
           px < std::min<int64_t>(x + size.width, pixels_.width()); ++px) {
        std::memcpy(pixels_.data() + (py * pixels_.width() + px) * 4, bgra, 4);
      }
    }
  }

  Pixmap pixels_;
  TextLog* log_;
};

// The fake text renderer: every character is a cell of half the pixel height by the pixel
// height plus 2 (the line height), its non-space characters solid blocks one pixel inside it.
inline Result<TextMask> fake_text_mask(std::string_view text, int32_t pixel_height, int32_t margin,
                                       std::size_t caret) {
  const int32_t cell = std::max(pixel_height / 2, 1);
  const int32_t line_height = std::max(pixel_height + 2, 1);
  std::vector<std::u32string> lines(1);
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    if (c == U'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  std::size_t widest = 1;
  for (const auto& line : lines) widest = std::max(widest, line.size() * std::size_t(cell));
  TextMask mask;
  mask.width = int32_t(widest) + 2 * margin;
  mask.height = line_height * int32_t(lines.size()) + 2 * margin;
  mask.line_height = line_height;
  mask.coverage.assign(std::size_t(mask.width) * std::size_t(mask.height), 0);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    for (std::size_t i = 0; i < lines[l].size(); ++i) {
      if (lines[l][i] == U' ') continue;
      const int32_t left = margin + int32_t(i) * cell + 1;
      const int32_t top = margin + int32_t(l) * line_height + 1;
      for (int32_t y = top; y < top + line_height - 2; ++y) {
        for (int32_t x = left; x < left + cell - 1; ++x) {
          mask.coverage[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)] = 255;
        }
      }
    }
  }
  if (caret > text.size() || !is_char_boundary(text, caret)) caret = text.size();
  const std::string_view before = text.substr(0, caret);
  const std::size_t lf = before.rfind('\n');
  const std::string_view line = lf == std::string_view::npos ? before : before.substr(lf + 1);
  mask.caret_x = margin + int32_t(count_code_points(line)) * cell;
  mask.caret_y = margin + int32_t(std::count(before.begin(), before.end(), '\n')) * line_height;
  return mask;
}

// Pixel (x, y) of the fake screen: blue x, green y (both modulo 256), red 200, opaque.
inline void fake_pixel(uint8_t* p, int32_t x, int32_t y) {
  p[0] = uint8_t(x);
  p[1] = uint8_t(y);
  p[2] = 200;
  p[3] = 255;
}

inline FrozenScreen fake_screen(int32_t width, int32_t height, std::vector<Monitor> monitors,
                                std::vector<IntRect> windows, int32_t origin_x = 0,
                                int32_t origin_y = 0) {
  FrozenScreen f;
  f.image = Image::blank(uint32_t(width), uint32_t(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      fake_pixel(f.image.pixels.data() + (std::size_t(y) * width + x) * 4, x, y);
    }
  }
  f.monitors = std::move(monitors);
  f.windows = std::move(windows);
  f.origin_x = origin_x;
  f.origin_y = origin_y;
  return f;
}

class FakeHost final : public EditorHost {
 public:
  FrozenScreen screen;
  std::optional<Error> grab_error;
  std::optional<Error> surface_error;
  int grabs = 0;
  TextLog texts;
  FakeSurface* surface = nullptr;  // the last one made

  std::vector<std::pair<std::string, std::string>> errors;
  uint64_t now = 0;
  std::map<uint32_t, uint64_t> timers;  // armed timers and when they fire
  std::vector<uint32_t> killed;
  std::vector<IntRect> invalidated;
  bool captured = false;
  int releases = 0;
  std::optional<EditorCursor> cursor;
  std::optional<IntPoint> cursor_screen = IntPoint{0, 0};
  std::set<uint32_t> keys;
  int hides = 0;
  std::optional<float> download_fraction;
  // The text tool: what is rendered (or the error of a failing renderer), the input method's
  // calls ("enable", "disable", "move x,y"), the clipboard's text and the error stream.
  struct TextRendering {
    std::string text;
    int32_t pixel_height = 0;
    int32_t margin = 0;
    std::size_t caret = 0;
  };
  std::vector<TextRendering> renderings;
  std::optional<Error> render_error;
  std::vector<std::string> input_method;
  std::optional<std::string> clipboard_text_value;
  std::vector<std::string> printed;

  // Copy-text: the readings started (picture and run number) and the texts copied.
  struct TextReading {
    Image picture;
    uint64_t run = 0;
  };
  std::vector<TextReading> text_readings;
  std::optional<Error> text_reading_error;
  std::vector<std::string> copied_texts;
  std::optional<Error> copy_text_error;
  // Masking: the runs started, each also logged in `calls` as "start_masking(run)".
  struct MaskRun {
    Image picture;
    IntRect selection;
    uint64_t run = 0;
  };
  std::vector<MaskRun> mask_runs;
  std::optional<Error> masking_error;
  // The ways out. `calls` logs them with the hiding of the window, in order, as
  // "name(arguments)" with paths in their display form.
  std::vector<std::string> calls;
  std::optional<Error> clipboard_error;
  std::vector<Image> clipboard;  // every picture copied
  LocalTime time{2025, 1, 31, 9, 5, 3};
  std::u16string default_folder = u"C:\\Users\\Ann\\Pictures\\Screenshots";
  std::optional<std::u16string> dialog_answer;  // none: the user cancels
  std::optional<Error> folder_error;
  std::optional<Error> write_error;
  std::vector<std::u16string> folders;                   // made, unit for unit
  std::map<std::u16string, std::vector<uint8_t>> files;  // what exists, with its bytes
  int names_taken_meanwhile = 0;  // free names another program takes before the creation
  std::vector<std::pair<std::u16string, bool>> saved_notices;  // path, copied
  // Queries and the spoken question; each call is logged in `calls` too. A set error makes
  // the call fail.
  struct QueryStart {
    Image picture;
    std::optional<QueryButton> button;  // none for a spoken question
    uint64_t request = 0;
  };
  std::vector<QueryStart> query_starts;
  std::optional<Error> thread_error;
  struct BrowserOpening {
    std::string address;
    QueryRequest request;
    std::optional<IntRect> selection;
  };
  std::vector<BrowserOpening> browser_openings;
  std::optional<Error> browser_error;
  std::vector<std::string> default_browser_pages;
  std::optional<Error> default_browser_error;
  std::vector<std::string> shell_opened;
  std::optional<Error> shell_error;
  std::set<uint32_t> keys_now;  // what GetAsyncKeyState would see down
  bool buttons_swapped = false;
  std::vector<uint32_t> polled;  // the virtual keys asked about, in order

  Result<FrozenScreen> grab_screen() override {
    ++grabs;
    if (grab_error) return std::unexpected(*grab_error);
    return screen;
  }
  Result<std::unique_ptr<EditorSurface>> create_surface(int32_t width, int32_t height) override {
    if (surface_error) return std::unexpected(*surface_error);
    auto pixmap = Pixmap::create(width, height);
    if (!pixmap) return std::unexpected(Error::message("no memory"));
    auto made = std::make_unique<FakeSurface>(std::move(*pixmap), texts);
    surface = made.get();
    return std::unique_ptr<EditorSurface>(std::move(made));
  }
  void notify_error(std::string_view title, std::string_view text) override {
    errors.emplace_back(title, text);
  }
  void set_timer(uint32_t id, uint32_t milliseconds) override { timers[id] = now + milliseconds; }
  void kill_timer(uint32_t id) override {
    timers.erase(id);
    killed.push_back(id);
  }
  void invalidate(const IntRect& area) override { invalidated.push_back(area); }
  void capture_mouse() override { captured = true; }
  void release_mouse() override {
    captured = false;
    ++releases;
  }
  void set_cursor(EditorCursor c) override { cursor = c; }
  std::optional<IntPoint> cursor_position() override { return cursor_screen; }
  bool key_down(uint32_t virtual_key) override { return keys.contains(virtual_key); }
  Result<void> start_text_reading(Image picture, uint64_t run) override {
    if (text_reading_error) return std::unexpected(*text_reading_error);
    text_readings.push_back({std::move(picture), run});
    return {};
  }
  Result<void> copy_text(std::string_view text) override {
    if (copy_text_error) return std::unexpected(*copy_text_error);
    copied_texts.emplace_back(text);
    return {};
  }
  Result<void> start_masking(Image picture, const IntRect& selection, uint64_t run) override {
    calls.push_back("start_masking(" + std::to_string(run) + ")");
    if (masking_error) return std::unexpected(*masking_error);
    mask_runs.push_back({std::move(picture), selection, run});
    return {};
  }
  void hide() override {
    ++hides;
    calls.push_back("hide");
  }

  Result<void> copy_image_to_clipboard(const Image& picture) override {
    calls.push_back("copy_image_to_clipboard(" + std::to_string(picture.width) + "x" +
                    std::to_string(picture.height) + ")");
    if (clipboard_error) return std::unexpected(*clipboard_error);
    clipboard.push_back(picture);
    return {};
  }
  LocalTime local_time() override { return time; }
  std::u16string default_screenshot_folder() override { return default_folder; }
  std::optional<std::u16string> save_file_dialog(std::u16string_view folder, std::string_view name,
                                                 std::string_view extension) override {
    calls.push_back("save_file_dialog(" + to_utf8(folder) + ", " + std::string(name) + ", " +
                    std::string(extension) + ")");
    return dialog_answer;
  }
  Result<void> create_folders(std::u16string_view folder) override {
    calls.push_back("create_folders(" + to_utf8(folder) + ")");
    if (folder_error) return std::unexpected(*folder_error);
    folders.emplace_back(folder);
    return {};
  }
  std::u16string unique_file_path(std::u16string_view folder, std::string_view stem,
                                  std::string_view extension) override {
    const std::string name = unique_file_name(stem, extension, [&](std::string_view candidate) {
      return files.contains(join_path(folder, to_utf16(candidate)));
    });
    std::u16string path = join_path(folder, to_utf16(name));
    if (names_taken_meanwhile > 0) {
      --names_taken_meanwhile;
      files[path] = {'o', 't', 'h', 'e', 'r'};
    }
    return path;
  }
  Result<void> create_new_file(std::u16string_view path, std::span<const uint8_t> bytes) override {
    calls.push_back("create_new_file(" + to_utf8(path) + ")");
    if (files.contains(std::u16string(path))) {
      return std::unexpected(Error::os(kFileExistsCode, "The file exists."));
    }
    if (write_error) return std::unexpected(*write_error);
    files[std::u16string(path)].assign(bytes.begin(), bytes.end());
    return {};
  }
  Result<void> replace_file(std::u16string_view path, std::span<const uint8_t> bytes) override {
    calls.push_back("replace_file(" + to_utf8(path) + ")");
    if (write_error) return std::unexpected(*write_error);
    files[std::u16string(path)].assign(bytes.begin(), bytes.end());
    return {};
  }
  void notify_screenshot_saved(std::u16string_view path, bool copied) override {
    calls.push_back("notify_screenshot_saved(" + to_utf8(path) + (copied ? ", copied)" : ")"));
    saved_notices.emplace_back(path, copied);
  }
  int32_t recording_time_label_width(float scale) override { return int32_t(40 * scale); }
  void start_recording(const IntRect& region, const IntRect& panel, const IntRect& monitor,
                       float scale) override {
    auto text = [](const IntRect& r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
             "," + std::to_string(r.bottom);
    };
    calls.push_back("start_recording(" + text(region) + " " + text(panel) + " " + text(monitor) +
                    " " + std::to_string(scale) + ")");
  }
  std::optional<float> model_download_fraction() override { return download_fraction; }

  Result<TextMask> render_text_mask(std::string_view text, int32_t pixel_height, int32_t margin,
                                    std::size_t caret) override {
    renderings.push_back({std::string(text), pixel_height, margin, caret});
    if (render_error) return std::unexpected(*render_error);
    return fake_text_mask(text, pixel_height, margin, caret);
  }
  void enable_input_method(bool enabled) override {
    input_method.push_back(enabled ? "enable" : "disable");
  }
  void move_composition_window(int32_t x, int32_t y) override {
    input_method.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  std::optional<std::string> clipboard_text() override { return clipboard_text_value; }
  void print_error_line(std::string_view text) override { printed.emplace_back(text); }
  Result<void> start_query_thread(Image picture, QueryButton button, uint64_t request) override {
    calls.push_back("start_query_thread(" + button.name + ", " + std::to_string(request) + ")");
    if (thread_error) return std::unexpected(*thread_error);
    query_starts.push_back({std::move(picture), std::move(button), request});
    return {};
  }
  Result<void> start_voice_question_thread(Image picture, uint64_t request) override {
    calls.push_back("start_voice_question_thread(" + std::to_string(request) + ")");
    if (thread_error) return std::unexpected(*thread_error);
    query_starts.push_back({std::move(picture), std::nullopt, request});
    return {};
  }
  Result<void> open_query_in_browser(std::string_view address, QueryRequest request,
                                     std::optional<IntRect> selection) override {
    calls.push_back("open_query_in_browser(" + std::string(address) + ")");
    if (browser_error) return std::unexpected(*browser_error);
    browser_openings.push_back({std::string(address), std::move(request), selection});
    return {};
  }
  Result<void> open_in_default_browser(std::string_view html) override {
    calls.push_back("open_in_default_browser");
    if (default_browser_error) return std::unexpected(*default_browser_error);
    default_browser_pages.emplace_back(html);
    return {};
  }
  Result<void> shell_open(std::string_view target) override {
    calls.push_back("shell_open(" + std::string(target) + ")");
    if (shell_error) return std::unexpected(*shell_error);
    shell_opened.emplace_back(target);
    return {};
  }
  void card_create(const IntRect& r) override {
    calls.push_back("card_create(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                    std::to_string(r.right) + "," + std::to_string(r.bottom) + ")");
  }
  void close_card() override { calls.push_back("close_card"); }
  void stop_voice_question() override { calls.push_back("stop_voice_question"); }
  void abort_voice_question() override { calls.push_back("abort_voice_question"); }
  void play_listening_sound() override { calls.push_back("play_listening_sound"); }
  bool key_down_now(uint32_t virtual_key) override {
    polled.push_back(virtual_key);
    return keys_now.contains(virtual_key);
  }
  bool mouse_buttons_swapped() override { return buttons_swapped; }

  // Moves the clock on, firing every timer that falls due on the way, in time order.
  void advance(Editor& editor, uint64_t milliseconds) {
    const uint64_t end = now + milliseconds;
    for (;;) {
      auto next = timers.end();
      for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second <= end && (next == timers.end() || it->second < next->second)) next = it;
      }
      if (next == timers.end()) break;
      now = next->second;
      const uint32_t id = next->first;
      const uint64_t due = next->second;
      editor.timer(id);  // the editor kills it first, as a real timer's handler does
      if (auto still = timers.find(id); still != timers.end() && still->second == due) {
        ADD_FAILURE() << "timer " << id << " was not killed when it fired";
        timers.erase(still);
      }
    }
    now = end;
  }

  IntRect last_invalidated() const { return invalidated.empty() ? IntRect{} : invalidated.back(); }
};

}  // namespace tessivo::test

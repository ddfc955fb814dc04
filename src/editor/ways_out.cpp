#include "editor/ways_out.h"

#include <algorithm>
#include <string>

#include "base/utf.h"
#include "base/white_space.h"
#include "editor/editor.h"
#include "editor/panels.h"
#include "image/png.h"
#include "text/text.h"

namespace tessivo {
namespace {

// How often a save without the dialog asks for another free name when another program took
// the one it was given before the file could be created.
constexpr int kTakenNameRetries = 100;

// A path as the notices show it: UTF-8, with U+FFFD for units that are not UTF-16.
std::string display(std::u16string_view path) { return to_utf8(path); }

std::string located(std::u16string_view path, const Error& error) {
  return display(path) + ": " + error.text();
}

// Creates the file under a free name in the folder, starting with `path`. Another program may
// take that name between the check and the creation: a taken name sends the search on, and
// `path` is always the last one tried.
Result<void> create_under_free_name(EditorHost& host, std::u16string_view folder,
                                    std::string_view name, std::span<const uint8_t> bytes,
                                    std::u16string& path) {
  for (int retries = 0;; ++retries) {
    auto created = host.create_new_file(path, bytes);
    if (created || !is_file_exists_error(created.error()) || retries == kTakenNameRetries) {
      return created;
    }
    path = host.unique_file_path(folder, name, "png");
  }
}

}  // namespace

IntPoint recording_panel_position(const IntRect& b, const IntRect& q, Side side, const IntRect& m,
                                  int32_t w, int32_t h) {
  const int64_t centred_x = int64_t{b.left} + b.width() / 2 - w / 2;
  const int64_t centred_y = int64_t{b.top} + b.height() / 2 - h / 2;
  int64_t x = centred_x;
  int64_t y = q.top;
  switch (side) {
    case Side::bottom:
      break;
    case Side::top:
      y = int64_t{q.bottom} - h;
      break;
    case Side::left:
      x = int64_t{q.right} - w;
      y = centred_y;
      break;
    case Side::right:
      x = q.left;
      y = centred_y;
      break;
  }
  // Within the monitor whenever it fits, else at its left or top edge: inside the i32 range.
  x = std::max(std::min(x, int64_t{m.right} - w), int64_t{m.left});
  y = std::max(std::min(y, int64_t{m.bottom} - h), int64_t{m.top});
  return {int32_t(x), int32_t(y)};
}

void Editor::copy() {
  if (!session) return;
  const std::optional<Image> picture = render();
  if (!picture) return;
  if (auto copied = host_->copy_image_to_clipboard(*picture); !copied) {
    host_->notify_error(translate("Couldn't copy"), copied.error().text());
    return;
  }
  close();
}

void Editor::save(bool ask) {
  if (!session) return;
  const std::optional<Image> picture = render();
  if (!picture) return;
  const Save& setting = session->settings->save;
  const bool copy = setting.copy;
  std::u16string folder = to_utf16(trim_white_space(setting.folder));
  if (folder.empty()) folder = host_->default_screenshot_folder();
  const std::string name = expand_name_template(setting.name, host_->local_time());
  const bool dialog = ask || setting.ask;

  std::u16string path;
  if (dialog) {
    auto chosen = host_->save_file_dialog(folder, name, "png");
    if (!chosen) return;
    path = std::move(*chosen);
  } else {
    if (auto made = host_->create_folders(folder); !made) {
      host_->notify_error(translate("Couldn't save"), located(folder, made.error()));
      return;
    }
    path = host_->unique_file_path(folder, name, "png");
  }
  const auto bytes = encode_png(*picture);
  if (!bytes) {
    host_->notify_error(translate("Couldn't save"), located(path, bytes.error()));
    return;
  }
  // The user agreed to replace a file chosen in the dialog; without it nothing is replaced.
  const Result<void> written = dialog ? host_->replace_file(path, *bytes)
                                      : create_under_free_name(*host_, folder, name, *bytes, path);
  if (!written) {
    host_->notify_error(translate("Couldn't save"), located(path, written.error()));
    return;
  }

  bool copy_failed = false;
  if (copy) {
    if (auto copied = host_->copy_image_to_clipboard(*picture); !copied) {
      host_->notify_error(translate("Couldn't copy"), copied.error().text());
      copy_failed = true;
    }
  }
  // After the dialog the user knows where the file went.
  if (!dialog && !copy_failed) host_->notify_screenshot_saved(path, copy);
  close();
}

void Editor::record() {
  if (!session || !session->selection.valid) return;
  const auto panels = layout_panels(*session);
  if (!panels) return;
  const PanelLayout& queries = panels->queries;
  const auto button = std::find_if(queries.items.begin(), queries.items.end(), [](const auto& b) {
    return b.item.kind == PanelItem::Kind::Record;
  });
  if (button == queries.items.end()) return;
  const EditorSession& s = *session;
  const IntRect monitor = s.monitor_at(button->rect.left, button->rect.top).rect();
  const float scale = queries.scale;
  const IntRect control =
      recording_control_panel(host_->recording_time_label_width(scale), false, scale).panel;
  const int32_t w = control.width(), h = control.height();
  const IntPoint at =
      recording_panel_position(button->rect, queries.panel, queries.side, queries.monitor, w, h);
  const IntPoint origin{s.frozen.origin_x, s.frozen.origin_y};
  const auto to_screen = [&](const IntRect& r) {
    return IntRect{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
  };
  const IntRect region = to_screen(s.selection.rect);
  const IntRect panel = to_screen({at.x, at.y, at.x + w, at.y + h});
  const IntRect monitor_on_screen = to_screen(monitor);
  close();  // the overlay goes before the recorder shows its windows
  host_->start_recording(region, panel, monitor_on_screen, scale);
}

}  // namespace tessivo

// The commands that run on a worker thread while the editor waits busy, and copy-text: the
// selection's text read on such a thread, then put on the clipboard.
#include <functional>
#include <string>
#include <utility>

#include "base/white_space.h"
#include "editor/editor.h"
#include "ocr/recognize.h"
#include "text/text.h"

namespace tessivo {

void Editor::start_worker(PanelItem anchor,
                          const std::function<Result<void>(Image, uint64_t)>& start) {
  if (!session || !session->is_idle()) return;
  std::optional<Image> picture = render();
  if (!picture) return;
  EditorSession& s = *session;
  s.busy = anchor;
  s.busy_run = ++run_counter;
  s.tooltip_shown = false;
  s.palette_shown = false;
  invalidate_chrome();
  if (auto started = start(std::move(*picture), s.busy_run); !started) {
    // No result will ever come: the session must not stay busy. Both runs begin by reading.
    s.busy = PanelItem::none();
    toast(anchor, ocr_error_text(started.error()));
  }
}

void Editor::copy_text() {
  start_worker(PanelItem::of(PanelItem::Kind::CopyText), [this](Image picture, uint64_t run) {
    return host_->start_text_reading(std::move(picture), run);
  });
}

void Editor::on_text_result(uint64_t run, std::unique_ptr<TextReadResult> result) {
  const PanelItem anchor = PanelItem::of(PanelItem::Kind::CopyText);
  if (!session || !result || session->busy != anchor || session->busy_run != run) return;
  session->busy = PanelItem::none();
  if (!*result) {
    toast(anchor, result->error().text());
    return;
  }
  const std::string& text = **result;
  if (trim_white_space(text).empty()) {
    toast(anchor, std::string(translate("No text found")));
    return;
  }
  if (auto copied = host_->copy_text(text); !copied) {
    toast(anchor, std::string(translate("Couldn't copy")) + ": " + copied.error().text());
    return;
  }
  close();
}

}  // namespace tessivo

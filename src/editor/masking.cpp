// Masking: the selection searched for private data on a worker thread, and what it found
// covered with filled rectangles that one Undo takes away again.
#include <optional>
#include <string>
#include <utility>

#include "editor/editor.h"
#include "editor/tooltips.h"
#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace {

// The session's colour made opaque: a mask that private data shows through covers nothing.
ShapeColour mask_colour(const EditorSession& s) {
  const Color chosen =
      s.colour_index < s.palette.size() ? s.palette[s.colour_index] : kFallbackColour;
  ShapeColour colour = Rgba::from_word(chosen);
  colour.a = 255;
  return colour;
}

}  // namespace

void Editor::mask() {
  if (!session) return;
  const IntRect selection = session->selection.rect;
  start_worker(PanelItem::of(PanelItem::Kind::Mask),
               [this, selection](Image picture, uint64_t run) {
                 return host_->start_masking(std::move(picture), selection, run);
               });
}

void Editor::on_mask_result(uint64_t run, std::unique_ptr<MaskResult> result) {
  const PanelItem anchor = PanelItem::of(PanelItem::Kind::Mask);
  // A run from before Esc or a new capture must not cover the picture the user sees now.
  if (!session || session->busy != anchor || session->busy_run != run) return;
  EditorSession& s = *session;
  s.busy = PanelItem::none();
  if (!result) return;
  std::optional<std::string> note;
  if (const auto fraction = host_->model_download_fraction()) {
    note =
        fill(translate("Names and addresses aren't looked for until the model is downloaded: {}%"),
             {{"{}", model_progress_percent(*fraction)}});
  }
  if (!*result) {
    toast(anchor, result->error().text());
    return;
  }
  const std::vector<IntRect>& rects = **result;
  if (rects.empty()) {
    toast(anchor, note ? *note : std::string(translate("No private data found")));
    return;
  }
  const ShapeColour colour = mask_colour(s);
  s.history.snapshot();
  for (const IntRect& r : rects) {
    Shape shape{FilledRectangle{float(r.left), float(r.top), float(r.right), float(r.bottom)},
                colour, s.scale_at(r.left, r.top) * s.width};
    if (const IntRect bounds = shape.bounds(); !bounds.is_empty()) host_->invalidate(bounds);
    s.history.shapes.push_back(std::move(shape));
  }
  s.selected_shape.reset();
  s.shape_layer.reset();
  invalidate_chrome();
  if (note) toast(anchor, std::move(*note));
}

}  // namespace tessivo

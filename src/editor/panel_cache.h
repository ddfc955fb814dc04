#pragma once
// The panels as last painted, kept between paints: a panel whose layout and state are as at an
// earlier paint is blended from its pixmap instead of being rasterised again, so moving the
// pointer between buttons, a tooltip or a toast costs a blend of each panel.

#include <cstdint>
#include <vector>

#include "draw/pixmap.h"
#include "panel/panel.h"

namespace tessivo {

class PanelCache {
 public:
  // draw_panel of the layout and view onto `target`, whose (0, 0) is the image point (dx, dy);
  // the texts in image coordinates.
  std::vector<ChromeText> draw(PixmapView target, int32_t dx, int32_t dy, const PanelLayout& layout,
                               const EditorPanelView& view);

 private:
  struct Entry {
    PanelLayout layout;
    EditorPanelView view;
    Pixmap pixels;     // the panel with its shadow, on transparent
    int32_t left = 0;  // where that pixmap's (0, 0) lies in the image
    int32_t top = 0;
    std::vector<ChromeText> texts;
    uint64_t used = 0;
  };

  const Entry* find_or_render(const PanelLayout& layout, const EditorPanelView& view);

  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
};

}  // namespace tessivo

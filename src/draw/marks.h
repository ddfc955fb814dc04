#pragma once
// The marks the editor paints over the frozen screen besides shapes and panels: the dimming,
// the selection frame with its handles, the frame of the window a click would select, the
// width preview ring, the pill behind badges and bubbles, and the text caret. They paint into
// the overlay's back buffer; s is the scale (dpi / 96) of the monitor that holds the mark.
// Rectangles and circles the rasteriser refuses (empty, not finite) draw nothing.

#include <cstdint>
#include <optional>

#include "base/rect.h"
#include "draw/pixmap.h"

namespace tessivo {

// The frozen screen copied into the back buffer within `clip`, dimmed to about 47 % (and made
// opaque) everywhere except inside `clear`, which is copied unchanged. Both have the same size;
// nothing happens when they differ. The clip is cut to the buffers.
void draw_overlay_dim(PixmapView back, ConstPixmapView frozen, std::optional<IntRect> clear,
                      IntRect clip);

// The frame just outside the selection and its round resize handles.
void draw_selection_frame(PixmapView back, IntRect selection, double scale);
// The accent frame just inside the rectangle of the window a click would select.
void draw_snap_frame(PixmapView back, IntRect rect, double scale);
// A ring of the given diameter (at least 3) around the centre, dark under light.
void draw_width_preview(PixmapView back, int32_t cx, int32_t cy, float diameter);
// The dark rounded background of the size badge and of the status bubble.
void fill_pill(PixmapView back, IntRect rect);
// The text box's caret, filled in the colour word's colour (red in the low byte) made opaque.
void draw_caret(PixmapView back, IntRect rect, uint32_t colour);

}  // namespace tessivo

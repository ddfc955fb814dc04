#pragma once
// Painting the button panels (the editor's two and the recording control panel), the opened
// colour palette and the dots and bars on them. Sizes are at 96 dpi times the scale s of the
// panel's monitor and are not rounded unless said; colours are colour words (red in the low
// byte, alpha in the high one).

#include <cstdint>
#include <span>
#include <vector>

#include "base/rect.h"
#include "draw/pixmap.h"
#include "panel/panel.h"

namespace tessivo {

// A circle filled in the colour with the colour's own alpha.
void fill_circle(PixmapView target, float cx, float cy, float radius, uint32_t colour);

// The dark rounded panel with its shadow and hairline border.
void draw_panel_background(PixmapView target, const IntRect& rect, float scale);

// One panel with its separators and buttons; the texts of its google and translate buttons
// come back for the final text pass of the paint.
std::vector<ChromeText> draw_panel(PixmapView target, const PanelLayout& layout,
                                   const EditorPanelView& view);

// The thin bar at the bottom of a button, filled to `value` (0 to 1) in the accent colour.
void draw_level_bar(PixmapView target, const IntRect& square, float value, float scale);

// The opened palette: a dot per colour (while there are both swatches and colours), the
// current one ringed.
void draw_palette(PixmapView target, const PaletteLayout& palette,
                  std::span<const uint32_t> colours, uint64_t current, float scale);

}  // namespace tessivo

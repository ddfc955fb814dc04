#include "draw/program_icon.h"

#include "draw/painter.h"
#include "draw/rounded_rect.h"
#include "draw/ui_colours.h"

namespace tessivo {

std::optional<Pixmap> draw_program_icon(int size) {
  if (size <= 0) return std::nullopt;
  auto icon = Pixmap::create(size, size);
  if (!icon) return std::nullopt;
  // The design lives on a 16-unit grid.
  const double u = size / 16.0;
  Painter painter(icon->view());
  if (const auto square = rounded_rect_path(0.5 * u, 0.5 * u, 15 * u, 15 * u, 3.5 * u)) {
    painter.fill_path(*square, kAccent);
  }
  static constexpr double kBrackets[4][3][2] = {
      {{4, 7}, {4, 4}, {7, 4}},
      {{9, 4}, {12, 4}, {12, 7}},
      {{12, 9}, {12, 12}, {9, 12}},
      {{7, 12}, {4, 12}, {4, 9}},
  };
  PathBuilder b;
  for (const auto& bracket : kBrackets) {
    b.move_to(bracket[0][0] * u, bracket[0][1] * u);
    b.line_to(bracket[1][0] * u, bracket[1][1] * u);
    b.line_to(bracket[2][0] * u, bracket[2][1] * u);
  }
  const Stroke stroke = Stroke::solid(1.5 * u, LineCap::Round, LineJoin::Round);
  if (const auto brackets = b.finish()) painter.stroke_path(*brackets, stroke, Rgba{255, 255, 255});
  return icon;
}

}  // namespace tessivo

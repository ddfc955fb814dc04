#pragma once
// The rounded rectangle from which every rounded shape of the user interface is built.

#include <optional>

#include "draw/path.h"

namespace tessivo {

// A closed rectangle whose corners are quarter curves of radius
// r = min(radius, width / 2, height / 2); a radius that is not a number gives way to the halves
// and a negative one makes square corners. Nothing for a width or height that is not above 0 or
// numbers that are not finite.
std::optional<Path> rounded_rect_path(double x, double y, double width, double height,
                                      double radius);

}  // namespace tessivo

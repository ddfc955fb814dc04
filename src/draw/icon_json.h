#pragma once
// The program's icons as the pages draw them: an icon's parts as a JSON array of one-member
// objects, {"line": path} to stroke, {"fill": path} to fill and {"dot": [x, y, r]} a filled
// circle, on the icons' 20 x 20 grid.

#include <nlohmann/json.hpp>
#include <span>

#include "draw/icons.h"

namespace tessivo {

// The numbers are the table's 32-bit floats widened to double, as they stand in memory.
nlohmann::json icon_parts_json(std::span<const IconPart> parts);

}  // namespace tessivo

#include "draw/icon_json.h"

#include <string>

namespace tessivo {

nlohmann::json icon_parts_json(std::span<const IconPart> parts) {
  nlohmann::json list = nlohmann::json::array();
  for (const IconPart& part : parts) {
    switch (part.kind) {
      case IconPart::Kind::Stroke:
        list.push_back({{"line", std::string(part.path)}});
        break;
      case IconPart::Kind::Fill:
        list.push_back({{"fill", std::string(part.path)}});
        break;
      case IconPart::Kind::Circle:
        list.push_back({{"dot",
                         {static_cast<double>(part.cx), static_cast<double>(part.cy),
                          static_cast<double>(part.radius)}}});
        break;
    }
  }
  return list;
}

}  // namespace tessivo

#include "draw/icon_json.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

using nlohmann::json;

json line(const char* path) { return {{"line", path}}; }
json dot(float x, float y, float r) {
  // The page gets the float's own value: 1.4f arrives as 1.399999976158142.
  return {{"dot", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(r)}}};
}

TEST(IconJson, TheSettingsPagesFourIcons) {
  const std::pair<IconId, json> cases[] = {
      {IconId::Pencil,
       json::array(
           {line("M 13.5 3.5 L 16.5 6.5 L 7 16 L 3.5 16.5 L 4 13 Z M 11.5 5.5 L 14.5 8.5")})},
      {IconId::Save,
       json::array({line("M 10 3.5 V 12.5 M 6.5 9 L 10 12.5 L 13.5 9 M 4 13.5 V 15 C 4 15.8 4.7 "
                         "16.5 5.5 16.5 H 14.5 C 15.3 16.5 16 15.8 16 15 V 13.5")})},
      {IconId::Images,
       json::array({line("M 5 4 H 15 C 16.1 4 17 4.9 17 6 V 14 C 17 15.1 16.1 16 15 16 H 5 C 3.9 "
                         "16 3 15.1 3 14 V 6 C 3 4.9 3.9 4 5 4 Z"),
                    line("M 3.5 14 L 8 9.5 L 11.5 13 L 13.5 11 L 16.5 14"), dot(13, 7.5f, 1.4f)})},
      {IconId::Question,
       json::array({line("M 7.5 7.5 C 7.5 5.6 8.9 4.5 10.2 4.5 C 11.7 4.5 12.8 5.6 12.8 7 C 12.8 "
                         "9 10.2 9.4 10.2 11.8"),
                    dot(10.2f, 14.8f, 1)})},
  };
  for (const auto& [id, expected] : cases) {
    EXPECT_EQ(icon_parts_json(icon_parts(id)), expected) << static_cast<int>(id);
  }
  EXPECT_EQ(icon_parts_json(icon_parts(IconId::Images))[2].dump(),
            R"({"dot":[13.0,7.5,1.399999976158142]})");
}

TEST(IconJson, FilledParts) {
  const IconPart parts[] = {{IconPart::Kind::Fill, "M 0 0 H 1 V 1 Z"}};
  EXPECT_EQ(icon_parts_json(parts), json::parse(R"([{"fill":"M 0 0 H 1 V 1 Z"}])"));
  EXPECT_EQ(icon_parts_json({}), json::array());
}

}  // namespace
}  // namespace tessivo

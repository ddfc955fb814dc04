#include "settings/page_json.h"

#include "settings/record_reader.h"

namespace tessivo {
namespace {

using namespace settings_reading;
using nlohmann::json;

// A JSON value as the record readers see it: objects keep their members sorted by name,
// and nothing has a place.
struct JsonSource {
  using Value = json;
  static constexpr bool enum_tables = false;

  static Shape shape(const json& v) {
    switch (v.type()) {
      case json::value_t::string:
        return Shape::String;
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
        return Shape::Integer;
      case json::value_t::number_float:
        return Shape::Float;
      case json::value_t::boolean:
        return Shape::Boolean;
      case json::value_t::array:
        return Shape::Array;
      case json::value_t::object:
        return Shape::Table;
      case json::value_t::null:
        return Shape::Null;
      default:
        return Shape::Other;
    }
  }
  static std::optional<toml::Range> place(const json&) { return std::nullopt; }
  static std::string_view text(const json& v) { return v.get_ref<const std::string&>(); }
  static bool flag(const json& v) { return v.get<bool>(); }
  static float number(const json& v) {
    if (v.is_number_unsigned()) return nearest_f32(false, v.get<std::uint64_t>());
    if (v.is_number_integer()) {
      const auto n = v.get<std::int64_t>();
      const auto magnitude =
          n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
      return nearest_f32(n < 0, magnitude);
    }
    return nearest_f32(v.get<double>());
  }
  static std::size_t size(const json& v) { return v.size(); }
  static const json& element(const json& v, std::size_t i) { return v[i]; }
  static std::vector<Member<json>> members(const json& v) {
    std::vector<Member<json>> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
      out.push_back({it.key(), std::nullopt, &it.value()});
    }
    return out;
  }
  static std::string found(const json& v) {
    switch (shape(v)) {
      case Shape::String:
        return string_found(text(v));
      case Shape::Integer:
        return integer_found(v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>())
                                                    : std::to_string(v.get<std::int64_t>()));
      case Shape::Float:
        return float_found(v.get<double>());
      case Shape::Boolean:
        return boolean_found(flag(v));
      case Shape::Array:
        return "sequence";
      case Shape::Table:
        return "map";
      case Shape::Null:
        return "null";
      default:
        return "byte array";
    }
  }
};

json place_json(Place place) {
  return {{"side", enum_name(place.side)}, {"align", enum_name(place.align)}};
}

json button_json(const QueryButton& b) {
  return {{"name", b.name},
          {"mode", enum_name(b.mode)},
          {"prompt", b.prompt},
          {"key", b.key ? json(*b.key) : json(nullptr)},
          {"icon", b.icon ? json(enum_name(*b.icon)) : json(nullptr)}};
}

}  // namespace

json settings_to_json(const Settings& s) {
  json buttons = json::array();
  for (const QueryButton& b : s.buttons) buttons.push_back(button_json(b));
  return {
      {"hotkey", s.hotkey},
      {"language", s.language ? LANGUAGES[*s.language].code : std::string_view("auto")},
      {"autostart", s.autostart},
      {"autoupdate", s.autoupdate},
      {"privacy_filter", s.privacy_filter},
      {"listening_sound", s.listening_sound},
      {"colors", s.colors},
      {"width", static_cast<double>(s.width)},
      {"save",
       {{"ask", s.save.ask},
        {"copy", s.save.copy},
        {"folder", s.save.folder},
        {"name", s.save.name}}},
      {"panels",
       {{"tools", place_json(s.panels.tools)},
        {"queries", place_json(s.panels.queries)},
        {"first", enum_name(s.panels.first)}}},
      {"buttons", std::move(buttons)},
  };
}

Result<Settings> settings_from_json(const json& value) {
  RecordReader<JsonSource> reader(current_language.load());
  auto settings = reader.settings(value);
  if (!settings) return fail(std::move(settings.error().message));
  return std::move(*settings);
}

}  // namespace tessivo

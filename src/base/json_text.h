#pragma once
// JSON as text, both ways. Reading: nlohmann's own parser keeps the last of two members of
// one name without a word, so a text could say one thing to a check and another to its
// reader; this one refuses them. Writing: nlohmann's dump throws on a text that is not
// UTF-8, which a page or a path can hand in; this one puts U+FFFD in its place.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessivo {

struct JsonTextError {
  // The member's name when an object gives it twice; empty when the text is no JSON.
  std::string repeated;
  bool operator==(const JsonTextError&) const = default;
};

// One JSON value filling the whole text, no object at any depth naming a member twice.
std::expected<nlohmann::json, JsonTextError> parse_json_strict(std::string_view text);

// Compact text; ill-formed UTF-8 in strings becomes U+FFFD.
std::string json_text(const nlohmann::json& value);

}  // namespace tessivo

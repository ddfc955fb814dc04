#include "tokenizer/document.h"

namespace tessivo::tokenizer {

const json* member(const json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::unexpected<Error> malformed(std::string_view part, std::string_view what) {
  return fail("the tokenizer's " + std::string(part) + " " + std::string(what));
}

std::unexpected<Error> unsupported(std::string_view part, std::string_view type) {
  return fail("the tokenizer's " + std::string(part) + " \"" + std::string(type) +
              "\" is not supported");
}

Result<std::string_view> string_member(const json& object, std::string_view name,
                                       std::string_view part) {
  const json* value = member(object, name);
  if (!value) return malformed(part, "lacks \"" + std::string(name) + "\"");
  if (!value->is_string()) {
    return malformed(part, "has a \"" + std::string(name) + "\" that is not a string");
  }
  return std::string_view(value->get_ref<const std::string&>());
}

Result<bool> bool_member(const json& object, std::string_view name, bool fallback,
                         std::string_view part) {
  const json* value = member(object, name);
  if (!value) return fallback;
  if (!value->is_boolean()) {
    return malformed(part, "has a \"" + std::string(name) + "\" that is not true or false");
  }
  return value->get<bool>();
}

Result<std::string_view> part_type(const json& object, std::string_view part) {
  if (!object.is_object()) return malformed(part, "is not an object");
  return string_member(object, "type", part);
}

}  // namespace tessivo::tokenizer

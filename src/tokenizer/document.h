#pragma once
// Reading the members of a tokenizer.json document without exceptions, with texts that say
// which part of the document lacks what.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tessivo::tokenizer {

using nlohmann::json;

// The member, or nothing when it is absent or null.
const json* member(const json& object, std::string_view name);
// "the tokenizer's <part> lacks \"<name>\"" when absent, "... has a \"<name>\" that is not
// <kind>" when of another type.
Result<std::string_view> string_member(const json& object, std::string_view name,
                                       std::string_view part);
Result<bool> bool_member(const json& object, std::string_view name, bool fallback,
                         std::string_view part);
// The "type" of a part, as the document names it.
Result<std::string_view> part_type(const json& object, std::string_view part);
std::unexpected<Error> unsupported(std::string_view part, std::string_view type);
std::unexpected<Error> malformed(std::string_view part, std::string_view what);

}  // namespace tessivo::tokenizer

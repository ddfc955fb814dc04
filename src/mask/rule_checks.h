#pragma once
// The checks that a match of a masking rule must pass. Each takes the matched text and
// gives the length of the part that becomes the span (the whole match for all but the
// IBAN check), or nothing when the match is turned down.

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/white_space.h"

namespace tessivo {

// Shannon entropy in bits a character, in single precision.
float shannon_entropy(std::string_view text);
bool luhn_passes(std::string_view digits);  // ASCII digits only
bool iban_mod97_passes(std::string_view candidate);

std::optional<std::size_t> check_nothing(std::string_view match);
std::optional<std::size_t> check_token_like(std::string_view match);
std::optional<std::size_t> check_card_number(std::string_view match);
std::optional<std::size_t> check_iban(std::string_view match);
std::optional<std::size_t> check_phone_number(std::string_view match);
std::optional<std::size_t> check_ipv4(std::string_view match);
std::optional<std::size_t> check_ipv6(std::string_view match);

}  // namespace tessivo

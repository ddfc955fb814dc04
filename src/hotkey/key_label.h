#pragma once
// The label of the key left of 1 as the keyboard of a language prints it: "~" on a US
// keyboard, "Ё" on a Russian one, "^" on a German one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "text/text.h"

namespace tessivo {

// Which of the installed layouts (given by their locale names, none where a layout has no
// name) stands for the language: the first whose name gives it under language_from_tag, else
// the first; none when no layout is installed.
std::optional<std::size_t> layout_for_language(std::span<const std::optional<std::string>> names,
                                               Language language);

// The label from the layout's lookups of scan code 41: its virtual key (0 when none) and that
// key's character, whose top bit marks a dead key. None when the key types no printable
// character.
std::optional<std::string> key_label(std::uint32_t vk, std::uint32_t character);

}  // namespace tessivo

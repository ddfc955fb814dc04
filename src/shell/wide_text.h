#pragma once
// UTF-16 units as Windows hands them over: they may hold unpaired surrogates.

#include <string>
#include <string_view>

namespace tessivo {

bool is_well_formed_utf16(std::u16string_view units);

// The same units with every unpaired surrogate replaced by U+FFFD.
std::u16string replace_unpaired_surrogates(std::u16string_view units);

}  // namespace tessivo

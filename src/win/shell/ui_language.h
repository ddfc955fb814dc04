#pragma once
// The first guess of the user-interface language, from the Windows user languages.

#include <optional>
#include <string>

#include "text/text.h"

namespace tessivo::win {

// The first of the user's languages as a tag ("de-CH"), or none when WinRT cannot tell.
// Needs a COM apartment on the calling thread.
std::optional<std::string> first_user_language();

// That tag's language of the table; English when there is none or it has no row.
Language guess_ui_language();

}  // namespace tessivo::win

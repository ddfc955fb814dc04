#pragma once
// The first guess of the user-interface language, from the Windows user languages.

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "text/text.h"

namespace tessivo::win {

// The user's languages as tags ("de-CH"), in their order, or the WinRT error that kept them
// from being read. Needs a COM apartment on the calling thread.
Result<std::vector<std::string>> user_languages();

// The first of them, or none when WinRT cannot tell.
std::optional<std::string> first_user_language();

// That tag's language of the table; English when there is none or it has no row.
Language guess_ui_language();

}  // namespace tessivo::win

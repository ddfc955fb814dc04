#pragma once
// What the user is told when a button query's picture did not reach Google: the notice's
// title and the hint that says where to paste the picture put on the clipboard instead.

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace tessivo {

// "{name}: the picture didn't go", translated.
std::string query_failed_text(std::string_view button_name);

// How to paste the picture on Google's page of that mode: by the camera icon for an image
// search, into the question field otherwise. Translated, without a leading blank.
std::string_view paste_hint_text(Mode mode);

}  // namespace tessivo

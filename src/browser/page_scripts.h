#pragma once
// Two of the three scripts that every document of a browser window receives at its creation
// (the third, the sign-in strip, is the query scripts' sign_in_bar_script): the trims that fit
// Google's result pages to the small window, and the speech recognition that drives Google's
// own recogniser.

#include <string>

namespace tessivo {

std::string page_trims_script();
std::string speech_script();

}  // namespace tessivo

#pragma once
// What the guide's page is told: its document with the presentation built in, the "init" and
// "settings" messages with the language fields, the terms the presentation shows in the user's
// language, and the program's icons.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace tessivo {

// The language a guide message speaks and where its texts come from.
struct GuideLanguage {
  std::string code;
  bool right_to_left = false;
  // A section of the translation document; an empty object when there is none.
  std::function<nlohmann::json(std::string_view section)> section;
  // The translation of a program text; none when there is none.
  std::function<std::optional<std::string>(std::string_view english)> program;
  std::optional<std::string> key_left_of_1_label;
};

// current_language's, through translation_section and find_translation.
GuideLanguage current_guide_language(std::optional<std::string> key_left_of_1_label);

// The embedded term list (the presentation's own): [name, section, key] or
// [name, section, key, true].
const nlohmann::json& guide_term_list();
// {section: {key: value}} of the rows found in the language; each section is fetched once.
nlohmann::json guide_terms(const nlohmann::json& term_list, const GuideLanguage& language);

// Adds "language", "rightToLeft", "texts", "clip", "terms" and "names" to an object; any other
// value comes back unchanged.
nlohmann::json guide_language_fields(nlohmann::json message, const GuideLanguage& language);

// The stored sign-in state (0 no, 1 yes, 2 unknown or no state) as "signedIn".
nlohmann::json guide_signed_in(std::uint8_t state);
// The 21 icons the presentation draws, by name.
nlohmann::json guide_icons();

nlohmann::json guide_init_message(const Settings& settings, std::uint8_t signed_in,
                                  const GuideLanguage& language);
nlohmann::json guide_settings_message(const Settings& settings, const GuideLanguage& language);

// "How to use — Tessivo" in the current language.
std::string guide_window_title();

// The page with its first "/* The clip. */" replaced by the presentation's script; none when
// either is missing or the page has no marker.
std::optional<std::string> guide_document(std::string_view page, std::string_view clip);
// The embedded page and script, joined.
std::optional<std::string> guide_document();

// The "type" of a page's message; none when the text is no JSON object with a text "type".
std::optional<std::string> guide_message_type(std::string_view text);

// After the user closed the guide: whether the invitation opens (it waited for the chain's end
// and nobody is signed in).
bool guide_invitation_due(bool pending, std::uint8_t signed_in);

}  // namespace tessivo

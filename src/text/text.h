#pragma once
// Languages, the current UI language and the translation of every user-visible text.
// Every text in the code is English; the English text is the lookup key and its fallback.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessivo {

// An index 0..49 into LANGUAGES; English is 0.
using Language = std::uint8_t;

struct LanguageRow {
  std::string_view code;
  std::string_view native_name;
  // Path of the embedded document ("data/translations/de.json"); empty for English.
  std::string_view document;
};

inline constexpr std::size_t kLanguageCount = 50;
extern const LanguageRow LANGUAGES[kLanguageCount];

// Written only on the UI thread, read from any thread.
extern std::atomic<std::uint8_t> current_language;

// The translation for `language`, or `english` itself when there is none. A translated
// result lives as long as the process.
std::string_view translate(Language language, std::string_view english);
// The same for current_language.
std::string_view translate(std::string_view english);
// The translation in current_language, or nothing (always nothing in English).
std::optional<std::string_view> find_translation(std::string_view english);
// A copy of a page's section of current_language's document; an empty object in English.
nlohmann::json translation_section(std::string_view section);

Language language_from_tag(std::string_view tag);
std::optional<Language> find_language(std::string_view code);
bool is_right_to_left(Language language);

}  // namespace tessivo

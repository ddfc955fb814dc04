#pragma once
// Languages, the current UI language and the translation of every user-visible text.
// Every text in the code is English; the English text is the lookup key and its fallback.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// Marks an English text kept in a table and translated later: the translation check finds
// the texts of the program by this marker and by the literals passed to translate.
constexpr std::string_view english(std::string_view s) { return s; }

// Hashes string and string_view alike, so that a lookup by string_view builds no string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};
using TextMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

// One translation document, loaded.
struct Translations {
  TextMap program;          // English text -> translation
  nlohmann::json sections;  // every other section, as in the document
};

// Nothing when the text is not JSON or not an object; a missing or malformed "program"
// leaves the map empty.
std::optional<Translations> load_translations(std::string_view document);
// Adds the string members of a "program" object; a later member replaces an earlier one.
void collect_program_texts(const nlohmann::json& program, TextMap& map);
// The language's slot, built on its first use; nothing for English or a broken document.
// The table lives as long as the process.
const Translations* translations_of(Language language);

namespace text_hooks {
// How many times the document of `language` has been parsed by translations_of.
std::size_t document_parses(Language language);
}  // namespace text_hooks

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

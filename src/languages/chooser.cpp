#include "languages/chooser.h"

#include "text/page_texts.h"

namespace tessivo {
namespace {

nlohmann::json chooser_texts(Language language) {
  const Translations* table = translations_of(language);
  if (table == nullptr) return nlohmann::json::object();
  const auto it = table->sections.find("languages");
  if (it == table->sections.end() || !it->is_object()) return nlohmann::json::object();
  return *it;
}

}  // namespace

nlohmann::json languages_init_message(Language current, Language windows) {
  nlohmann::json un = nlohmann::json::array();
  for (const std::string_view code : kUnLanguages) un.push_back(code);
  return {
      {"type", "init"},
      {"language", LANGUAGES[current].code},
      {"windows", LANGUAGES[windows].code},
      {"texts", chooser_texts(current)},
      {"rightToLeft", is_right_to_left(current)},
      {"languages", language_list(0, kLanguageCount)},
      {"un", std::move(un)},
  };
}

}  // namespace tessivo

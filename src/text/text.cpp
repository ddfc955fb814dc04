#include "text/text.h"

namespace tessivo {

const LanguageRow LANGUAGES[kLanguageCount] = {
    {"en", "English", ""},
    {"zh", "中文", "data/translations/zh.json"},
    {"es", "Español", "data/translations/es.json"},
    {"ar", "العربية", "data/translations/ar.json"},
    {"fr", "Français", "data/translations/fr.json"},
    {"ru", "Русский", "data/translations/ru.json"},
    {"hi", "हिन्दी", "data/translations/hi.json"},
    {"pt", "Português", "data/translations/pt.json"},
    {"bn", "বাংলা", "data/translations/bn.json"},
    {"ja", "日本語", "data/translations/ja.json"},
    {"de", "Deutsch", "data/translations/de.json"},
    {"id", "Bahasa Indonesia", "data/translations/id.json"},
    {"ur", "اردو", "data/translations/ur.json"},
    {"tr", "Türkçe", "data/translations/tr.json"},
    {"vi", "Tiếng Việt", "data/translations/vi.json"},
    {"ko", "한국어", "data/translations/ko.json"},
    {"it", "Italiano", "data/translations/it.json"},
    {"fa", "فارسی", "data/translations/fa.json"},
    {"th", "ไทย", "data/translations/th.json"},
    {"pl", "Polski", "data/translations/pl.json"},
    {"uk", "Українська", "data/translations/uk.json"},
    {"ms", "Bahasa Melayu", "data/translations/ms.json"},
    {"fil", "Filipino", "data/translations/fil.json"},
    {"sw", "Kiswahili", "data/translations/sw.json"},
    {"am", "አማርኛ", "data/translations/am.json"},
    {"my", "မြန်မာ", "data/translations/my.json"},
    {"uz", "Oʻzbek", "data/translations/uz.json"},
    {"nl", "Nederlands", "data/translations/nl.json"},
    {"ro", "Română", "data/translations/ro.json"},
    {"kk", "Қазақ тілі", "data/translations/kk.json"},
    {"az", "Azərbaycan", "data/translations/az.json"},
    {"el", "Ελληνικά", "data/translations/el.json"},
    {"hu", "Magyar", "data/translations/hu.json"},
    {"cs", "Čeština", "data/translations/cs.json"},
    {"sv", "Svenska", "data/translations/sv.json"},
    {"sr", "Српски", "data/translations/sr.json"},
    {"he", "עברית", "data/translations/he.json"},
    {"bg", "Български", "data/translations/bg.json"},
    {"da", "Dansk", "data/translations/da.json"},
    {"fi", "Suomi", "data/translations/fi.json"},
    {"sk", "Slovenčina", "data/translations/sk.json"},
    {"nb", "Norsk", "data/translations/nb.json"},
    {"ka", "ქართული", "data/translations/ka.json"},
    {"hr", "Hrvatski", "data/translations/hr.json"},
    {"hy", "Հայերեն", "data/translations/hy.json"},
    {"sq", "Shqip", "data/translations/sq.json"},
    {"lt", "Lietuvių", "data/translations/lt.json"},
    {"sl", "Slovenščina", "data/translations/sl.json"},
    {"lv", "Latviešu", "data/translations/lv.json"},
    {"et", "Eesti", "data/translations/et.json"},
};

std::atomic<std::uint8_t> current_language{0};

// Until the translation documents are loaded, every text stays English.
std::string_view translate(Language, std::string_view english) { return english; }

std::string_view translate(std::string_view english) {
  return translate(current_language.load(std::memory_order_relaxed), english);
}

std::optional<std::string_view> find_translation(std::string_view) { return std::nullopt; }

nlohmann::json translation_section(std::string_view) { return nlohmann::json::object(); }

Language language_from_tag(std::string_view tag) {
  const std::size_t cut = tag.find_first_of("-_");
  std::string primary(tag.substr(0, cut));
  for (char& c : primary) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (primary == "no" || primary == "nn") primary = "nb";
  if (primary == "tl") primary = "fil";
  return find_language(primary).value_or(0);
}

std::optional<Language> find_language(std::string_view code) {
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    if (LANGUAGES[i].code == code) return static_cast<Language>(i);
  }
  return std::nullopt;
}

bool is_right_to_left(Language language) {
  const std::string_view code = LANGUAGES[language].code;
  return code == "ar" || code == "fa" || code == "he" || code == "ur";
}

}  // namespace tessivo

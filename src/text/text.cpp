#include "text/text.h"

#include <exception>
#include <mutex>

#include "base/embedded.h"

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

namespace {

// One language's translations, built on first use and never changed afterwards. The table
// is never freed, so the texts it hands out live as long as the process.
struct Slot {
  std::atomic<bool> built{false};
  const Translations* table = nullptr;  // written before `built` is released
  std::mutex building;
  std::atomic<std::size_t> parses{0};
};

// Constant-initialised: usable by any thread at any time, with no start-up order to mind.
Slot slots[kLanguageCount];

const Translations* build_slot(Language language, Slot& slot) {
  const std::string_view path = LANGUAGES[language].document;
  if (path.empty()) return nullptr;
  const auto document = embedded::find(path);
  if (!document) return nullptr;
  slot.parses.fetch_add(1, std::memory_order_relaxed);
  // Callers include thread bodies, which no exception may leave: a document that cannot
  // be loaded, for whatever reason, leaves the language in English.
  try {
    auto loaded = load_translations(*document);
    if (!loaded) return nullptr;
    return new Translations(std::move(*loaded));
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

std::optional<Translations> load_translations(std::string_view document) {
  auto doc = nlohmann::json::parse(document.begin(), document.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  Translations result;
  const auto program = doc.find("program");
  if (program != doc.end()) {
    if (program->is_object()) collect_program_texts(*program, result.program);
    doc.erase(program);
  }
  result.sections = std::move(doc);
  return result;
}

void collect_program_texts(const nlohmann::json& program, TextMap& map) {
  for (const auto& [key, value] : program.items()) {
    if (value.is_string()) map.insert_or_assign(key, value.get<std::string>());
  }
}

const Translations* translations_of(Language language) {
  if (language >= kLanguageCount) return nullptr;
  Slot& slot = slots[language];
  if (slot.built.load(std::memory_order_acquire)) return slot.table;
  std::lock_guard lock(slot.building);
  if (!slot.built.load(std::memory_order_relaxed)) {
    slot.table = build_slot(language, slot);
    slot.built.store(true, std::memory_order_release);
  }
  return slot.table;
}

namespace text_hooks {
std::size_t document_parses(Language language) {
  return language < kLanguageCount ? slots[language].parses.load() : 0;
}
}  // namespace text_hooks

namespace {
const std::string* lookup(Language language, std::string_view english) {
  const Translations* table = translations_of(language);
  if (table == nullptr || table->program.empty()) return nullptr;
  const auto hit = table->program.find(english);
  return hit == table->program.end() ? nullptr : &hit->second;
}
}  // namespace

std::string_view translate(Language language, std::string_view english) {
  const std::string* hit = lookup(language, english);
  return hit ? std::string_view(*hit) : english;
}

std::string_view translate(std::string_view english) {
  return translate(current_language.load(std::memory_order_relaxed), english);
}

std::optional<std::string_view> find_translation(std::string_view english) {
  const std::string* hit = lookup(current_language.load(std::memory_order_relaxed), english);
  if (hit == nullptr) return std::nullopt;
  return std::string_view(*hit);
}

nlohmann::json translation_section(std::string_view section) {
  const Translations* table = translations_of(current_language.load(std::memory_order_relaxed));
  if (table == nullptr) return nlohmann::json::object();
  const auto it = table->sections.find(std::string(section));
  if (it == table->sections.end()) return nlohmann::json::object();
  return *it;
}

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

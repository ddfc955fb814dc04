#include "keys/keys_page.h"

#include "settings/settings.h"
#include "text/page_texts.h"
#include "text/text.h"

namespace tessivo {

nlohmann::json keys_init_message(const std::optional<std::string>& left_of_1_label) {
  const Language language = current_language.load(std::memory_order_relaxed);
  return {
      {"type", "init"},
      {"language", LANGUAGES[language].code},
      {"rightToLeft", is_right_to_left(language)},
      {"texts", translation_section("keys")},
      {"hotkey", Settings::default_for(language).hotkey},
      {"names", key_names(left_of_1_label)},
      {"tip", left_of_1_label ? nlohmann::json(*left_of_1_label) : nlohmann::json(nullptr)},
  };
}

nlohmann::json keys_tried_message(std::string_view hotkey, const KeysTrial& trial) {
  bool free = false;
  bool snipping = false;
  if (const Result<Hotkey> parsed = parse_hotkey(hotkey)) {
    free = trial.is_free(*parsed);
    static const Hotkey print_screen = *parse_hotkey("PrintScreen");
    if (*parsed == print_screen) {
      const std::optional<std::uint32_t> value = trial.read_snipping_switch();
      snipping = value ? *value != 0 : !free;
    }
  }
  return {{"type", "tried"}, {"hotkey", hotkey}, {"free", free}, {"snipping", snipping}};
}

}  // namespace tessivo

#include "guide/guide_page.h"

#include <array>
#include <map>
#include <utility>

#include "base/embedded.h"
#include "draw/icon_json.h"
#include "draw/icons.h"
#include "settings/page_json.h"
#include "text/page_texts.h"
#include "text/text.h"

namespace tessivo {
namespace {

using nlohmann::json;

constexpr std::string_view kClipMarker = "/* The clip. */";

// The icons the presentation draws: every icon of the program but "resume".
constexpr std::array kGuideIcons = {
    IconId::Pencil,        IconId::Brush,       IconId::Line,
    IconId::Arrow,         IconId::Rectangle,   IconId::FilledRectangle,
    IconId::Text,          IconId::MagicPencil, IconId::Mask,
    IconId::Undo,          IconId::Copy,        IconId::CopyText,
    IconId::Save,          IconId::Record,      IconId::Microphone,
    IconId::MicrophoneOff, IconId::Pause,       IconId::Stop,
    IconId::Close,         IconId::Images,      IconId::Question,
};

json object_or_empty(json value) { return value.is_object() ? std::move(value) : json::object(); }

}  // namespace

GuideLanguage current_guide_language(std::optional<std::string> key_left_of_1_label) {
  const Language language = current_language.load(std::memory_order_relaxed);
  return GuideLanguage{
      .code = std::string(LANGUAGES[language].code),
      .right_to_left = is_right_to_left(language),
      .section = [](std::string_view section) { return translation_section(section); },
      .program = [](std::string_view english) -> std::optional<std::string> {
        if (auto found = find_translation(english)) return std::string(*found);
        return std::nullopt;
      },
      .key_left_of_1_label = std::move(key_left_of_1_label),
  };
}

const json& guide_term_list() {
  static const json list = [] {
    const auto text = embedded::find("pages/guide/terms.json");
    json parsed = text ? json::parse(*text, nullptr, false) : json();
    return parsed.is_array() ? parsed : json::array();
  }();
  return list;
}

json guide_terms(const json& term_list, const GuideLanguage& language) {
  json terms = json::object();
  if (!term_list.is_array()) return terms;
  std::map<std::string, json, std::less<>> sections;
  for (const json& row : term_list) {
    if (!row.is_array() || row.size() < 3 || !row[1].is_string() || !row[2].is_string()) continue;
    const std::string& section = row[1].get_ref<const std::string&>();
    const std::string& key = row[2].get_ref<const std::string&>();
    json value;
    if (section == "program") {
      const auto found = language.program ? language.program(key) : std::nullopt;
      if (!found) continue;
      value = *found;
    } else {
      auto fetched = sections.find(section);
      if (fetched == sections.end()) {
        json got = language.section ? language.section(section) : json::object();
        fetched = sections.emplace(section, object_or_empty(std::move(got))).first;
      }
      const auto entry = fetched->second.find(key);
      if (entry == fetched->second.end()) continue;
      value = *entry;
    }
    json& place = terms[section];
    if (!place.is_object()) place = json::object();
    place[key] = std::move(value);
  }
  return terms;
}

json guide_language_fields(json message, const GuideLanguage& language) {
  if (!message.is_object()) return message;
  const auto section = [&](std::string_view name) {
    return object_or_empty(language.section ? language.section(name) : json::object());
  };
  json clip = section("clip");
  message["language"] = language.code;
  message["rightToLeft"] = language.right_to_left;
  message["texts"] = section("guide");
  message["names"] = key_names_from(clip, language.key_left_of_1_label);
  message["clip"] = std::move(clip);
  message["terms"] = guide_terms(guide_term_list(), language);
  return message;
}

json guide_signed_in(std::uint8_t state) {
  switch (state) {
    case 0:
      return false;
    case 1:
      return true;
    default:
      return nullptr;
  }
}

json guide_icons() {
  json icons = json::object();
  for (const IconId id : kGuideIcons) {
    icons[std::string(icon_table()[static_cast<std::size_t>(id)].name)] =
        icon_parts_json(icon_parts(id));
  }
  return icons;
}

json guide_init_message(const Settings& settings, std::uint8_t signed_in,
                        const GuideLanguage& language) {
  json message = {{"type", "init"},
                  {"settings", settings_to_json(settings)},
                  {"signedIn", guide_signed_in(signed_in)},
                  {"icons", guide_icons()}};
  return guide_language_fields(std::move(message), language);
}

json guide_settings_message(const Settings& settings, const GuideLanguage& language) {
  return guide_language_fields({{"type", "settings"}, {"settings", settings_to_json(settings)}},
                               language);
}

std::string guide_window_title() { return std::string(translate("How to use")) + " — Tessivo"; }

std::optional<std::string> guide_document(std::string_view page, std::string_view clip) {
  const std::size_t at = page.find(kClipMarker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string document;
  document.reserve(page.size() + clip.size());
  document.append(page.substr(0, at));
  document.append(clip);
  document.append(page.substr(at + kClipMarker.size()));
  return document;
}

std::optional<std::string> guide_document() {
  const auto page = embedded::find("pages/guide.html");
  const auto clip = embedded::find("pages/clip.js");
  if (!page || !clip) return std::nullopt;
  return guide_document(*page, *clip);
}

std::optional<std::string> guide_message_type(std::string_view text) {
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return std::nullopt;
  return type->get<std::string>();
}

bool guide_invitation_due(bool pending, std::uint8_t signed_in) {
  return pending && signed_in != 1;
}

}  // namespace tessivo

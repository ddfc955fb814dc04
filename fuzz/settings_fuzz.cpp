// Arbitrary bytes as a settings file: no crash and no hang; a failure is one located error
// with a text; a record that reads is written and read back equal, and survives the pages'
// JSON both ways.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/file_reader.h"
#include "settings/file_text.h"
#include "settings/page_json.h"

namespace {

using namespace tessivo;

void check(bool condition) {
  if (!condition) std::abort();
}

// Equality with a width that is not a number counted as equal to itself.
bool same(Settings a, Settings b) {
  if (std::isnan(a.width) && std::isnan(b.width)) a.width = b.width = 0;
  return a == b;
}

void check_error(std::string_view input, const SettingsFileError& error) {
  check(!error.message.empty());
  check(error.place.has_value());
  check(error.place->begin <= error.place->end && error.place->end <= input.size());
  check(error.document == input);
  const std::string text = error.text();
  check(text.starts_with("TOML parse error at line "));
  check(text.ends_with("\n" + error.message + "\n"));
}

void check_record(const Settings& settings) {
  const auto again = read_settings_toml(settings_file_text(settings));
  check(again.has_value() && same(*again, settings));
  const auto from_json = settings_from_json(settings_to_json(settings));
  check(from_json.has_value() && same(*from_json, settings));
  if (std::isfinite(settings.width)) {
    const auto from_text =
        settings_from_json(nlohmann::json::parse(settings_to_json(settings).dump()));
    check(from_text.has_value() && same(*from_text, settings));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto read = read_settings_toml(input);
  if (read) {
    check_record(*read);
  } else {
    check_error(input, read.error());
  }
  const auto parsed = parse_settings(input);
  if (parsed) check(read.has_value() && same(*parsed, *read));
  if (!read) check(!parsed && parsed.error().text() == read.error().text());
  if (!parsed) check(!parsed.error().text().empty());
  const bool sets_language = file_sets_language(input);
  if (read && read->language) check(sets_language);
  return 0;
}

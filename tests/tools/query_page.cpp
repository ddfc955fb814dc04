// Prints what the program prepares for a query, as one JSON object, for the page tests to run
// in Chromium: {"html"} for ai, {"script", "url"} for chat, answer, images and voice,
// {"script"} for sign-in, page-trims and speech (the scripts every document of a browser window
// receives).
//
//   query_page ai|chat|answer|images|voice|sign-in|page-trims|speech [--png FILE] [--prompt TEXT]
//              [--language CODE] [--texts FILE]
//
// Without --png the picture is a small one of the tool's own. --language makes that
// interface language current; --texts names a JSON object of English texts and what to show
// in their place (texts it does not name are translated as usual).
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "browser/page_scripts.h"
#include "image/png.h"
#include "query/prepare.h"
#include "query/scripts.h"
#include "settings/settings.h"
#include "text/text.h"

namespace {

using namespace tessivo;

int usage(const std::string& problem) {
  std::cerr
      << "query_page: " << problem
      << "\nusage: query_page ai|chat|answer|images|voice|sign-in|page-trims|speech [--png FILE] "
         "[--prompt TEXT] [--language CODE] [--texts FILE]\n";
  return 2;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> own_picture() {
  Image image = Image::blank(40, 30);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = uint8_t(i * 7), image.pixels[i + 1] = uint8_t(i >> 3);
    image.pixels[i + 2] = 200, image.pixels[i + 3] = 255;
  }
  return *encode_png(image);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("no kind given");
  const std::string kind = argv[1];
  std::optional<std::vector<uint8_t>> png;
  std::string prompt;
  std::map<std::string, std::string, std::less<>> replacements;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage(option + " needs a value");
    const std::string value = argv[i + 1];
    if (option == "--png") {
      const auto bytes = read_file(value);
      if (!bytes) return usage("cannot read " + value);
      png.emplace(bytes->begin(), bytes->end());
    } else if (option == "--prompt") {
      prompt = value;
    } else if (option == "--language") {
      const auto language = find_language(value);
      if (!language) return usage("no language " + value);
      current_language = *language;
    } else if (option == "--texts") {
      const auto text = read_file(value);
      if (!text) return usage("cannot read " + value);
      const auto json = nlohmann::json::parse(*text, nullptr, false);
      if (!json.is_object()) return usage(value + " holds no JSON object");
      for (const auto& [english, shown] : json.items()) {
        if (!shown.is_string()) return usage(value + ": " + english + " is no text");
        replacements[english] = shown.get<std::string>();
      }
    } else {
      return usage("unknown option " + option);
    }
  }
  if (!png) png = own_picture();

  const TextLookup lookup = [&](std::string_view english) {
    const auto found = replacements.find(english);
    return found != replacements.end() ? found->second : current_translation(english);
  };
  nlohmann::json out;
  if (kind == "sign-in") {
    out["script"] = sign_in_bar_script(SignInTexts::from(lookup));
  } else if (kind == "page-trims") {
    out["script"] = page_trims_script();
  } else if (kind == "speech") {
    out["script"] = speech_script();
  } else {
    QueryResult result;
    if (kind == "voice") {
      result = prepare_voice_question(*png, AiModeTexts::from(lookup));
    } else {
      const auto mode = enum_from_name<Mode>(kind);
      if (!mode) return usage("unknown kind " + kind);
      QueryButton button;
      button.name = "query_page";
      button.mode = *mode;
      button.prompt = prompt;
      result =
          prepare_query(button, *png, std::chrono::system_clock::now(), QueryTexts::from(lookup));
    }
    if (const auto* page = std::get_if<QueryResult::UploadPage>(&result.value)) {
      out["html"] = page->html;
    } else if (const auto* browser = std::get_if<QueryResult::Browser>(&result.value)) {
      out["script"] = browser->script;
      out["url"] = browser->url;
    }
  }
  std::cout << out.dump() << '\n';
  return 0;
}

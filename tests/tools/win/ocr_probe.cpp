// Reads the text of a blank picture with Windows' recogniser, as the text-reading thread does
// (in the multithreaded apartment), and writes what came out to the file named by its argument
// (through a temporary file and a rename), as one JSON object:
//   ocr_probe <output file>
//   {"tags": [the user's languages], "main": [line texts], "latin": [line texts] or null,
//    "text": copy-text's text} or {"tags": [...], "error": the error's text}
#include <objbase.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>

#include "ocr/recognize.h"
#include "tool_output.h"
#include "win/ocr/winrt_ocr.h"
#include "win/shell/ui_language.h"

namespace {

nlohmann::json texts(const std::vector<tessivo::OcrLine>& lines) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& line : lines) out.push_back(line.text);
  return out;
}

nlohmann::json probe() {
  nlohmann::json out;
  const auto tags = tessivo::win::user_languages();
  out["tags"] = tags ? nlohmann::json(*tags) : nlohmann::json(tags.error().text());
  const tessivo::Image picture = tessivo::Image::blank(40, 20);
  tessivo::win::WinRtOcr platform;
  const auto readings = tessivo::recognize_text(picture, platform);
  if (!readings) {
    out["error"] = readings.error().text();
    return out;
  }
  out["main"] = texts(readings->main);
  out["latin"] = readings->latin ? texts(*readings->latin) : nlohmann::json();
  out["text"] = tessivo::join_line_texts(tessivo::prefer_latin_lines(*readings));
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const std::string text = probe().dump() + "\n";
  return tessivo::test::write_by_rename(argv[1], text);
}

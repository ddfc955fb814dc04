#include "browser/page_scripts.h"

#include "base/embedded.h"
#include "query/encoders.h"
#include "query/google.h"
#include "text/fill.h"

namespace tessivo {
namespace {

std::string with_search_host(std::string_view path) {
  return fill_markers(embedded::find(path).value_or(std::string_view{}),
                      {{"@@search_host@@", js_string_literal(kSearchHost)}});
}

}  // namespace

std::string page_trims_script() { return with_search_host("pages/browser/page_trims.js"); }

std::string speech_script() { return with_search_host("pages/browser/speech.js"); }

}  // namespace tessivo

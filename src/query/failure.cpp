#include "query/failure.h"

#include "text/fill.h"
#include "text/text.h"

namespace tessivo {

std::string query_failed_text(std::string_view button_name) {
  return fill(translate("{}: the picture didn't go"), {{"{}", button_name}});
}

std::string_view paste_hint_text(Mode mode) {
  if (mode == Mode::images) {
    return translate(
        "The screenshot is in the clipboard: click the camera icon and paste it (Ctrl+V).");
  }
  return translate(
      "The screenshot is in the clipboard: paste it into the question field (Ctrl+V) and press "
      "Enter.");
}

}  // namespace tessivo

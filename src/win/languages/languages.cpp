#include "win/languages/languages.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "base/embedded.h"
#include "languages/chooser.h"
#include "text/fill.h"
#include "text/text.h"
#include "win/app/notices.h"
#include "win/app/settings_in_force.h"
#include "win/keys/keys.h"
#include "win/page_window/page_window.h"
#include "win/shell/ui_language.h"

namespace tessivo::win {
namespace {

// What the chooser keeps besides the frame's record.
struct LanguagesExtras {
  bool onboarding = false;
  // languages_open is making the window: a failure before the record exists is its own.
  bool opening = false;
  std::optional<Error> open_error;
};

thread_local LanguagesExtras extras;

PageWindow& frame();

// Read before the record goes.
bool chain_flag() { return frame().is_open() && extras.onboarding; }

void end_and_go_on() {
  const bool onboarding = chain_flag();
  languages_close();
  keys_open(onboarding);
}

void language_chosen(Language language) {
  save_language_choice(language);
  end_and_go_on();
}

void languages_closed() {
  save_language_choice(std::nullopt);
  end_and_go_on();
}

// The window or its page could not be made. A failure that arrives for a chooser already
// gone (closed while WebView2 was busy) has nothing left to end: the chain went on then.
void setup_failed(const Error& error) {
  if (frame().is_open()) {
    end_and_go_on();
  } else if (extras.opening) {
    extras.open_error = error;
  }
}

void no_environment() {
  if (frame().is_open()) end_and_go_on();
}

PageWindow& frame() {
  thread_local PageWindow made(
      PageWindowValues{
          .class_name = L"Tessivo.languages",
          .procedure = languages_window_proc,
          .background = RGB(0x1C, 0x1C, 0x1C),
          .style = WS_CAPTION | WS_SYSMENU,
          .size = {760, 640},
      },
      PageWindowHooks{
          .title = [] { return std::string("Tessivo"); },
          .document =
              [] { return std::string(embedded::find("pages/languages.html").value_or("")); },
          .on_message = [](std::string_view text) { on_languages_message(text); },
          .failed = setup_failed,
          .no_environment = no_environment,
          .close_requested = [](HWND) { languages_closed(); },
      });
  return made;
}

}  // namespace

void languages_open(bool onboarding) {
  if (frame().is_open()) return;
  extras = {.onboarding = onboarding, .opening = true, .open_error = std::nullopt};
  const bool made = frame().open();
  extras.opening = false;
  if (made) return;
  const std::string reason =
      extras.open_error ? extras.open_error->text() : std::string("unknown failure");
  extras.open_error.reset();
  print_error_line(fill("The choice of a language didn't open: {}", {{"{}", reason}}));
  keys_open(onboarding);
}

void languages_close() { frame().close(); }

bool languages_window_open() { return frame().is_open(); }

HWND languages_window() { return frame().window(); }

void on_languages_message(std::string_view text) {
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return;
  if (*type == "ready") {
    frame().post(languages_init_message(current_language.load(), guess_ui_language()));
  } else if (*type == "choose") {
    const auto code = message.find("language");
    const std::optional<Language> language =
        code != message.end() && code->is_string()
            ? find_language(code->get_ref<const std::string&>())
            : std::nullopt;
    if (language) {
      language_chosen(*language);
    } else {
      languages_closed();
    }
  } else if (*type == "close") {
    languages_closed();
  }
}

LRESULT CALLBACK languages_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return frame().window_proc(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace tessivo::win

#pragma once
// The texts that the pages and scripts built for Google's pages show or report, one record
// per page or script. Each is filled through a lookup, which is the translation in the
// language current when the page is built; tests put their own texts in.

#include <functional>
#include <string>
#include <string_view>

namespace tessivo {

// The English text in, the text to show out.
using TextLookup = std::function<std::string(std::string_view english)>;

// translate in current_language, read at each call.
std::string current_translation(std::string_view english);

struct UploadTexts {
  std::string sending;       // while the page posts the picture
  std::string sent_already;  // when the page is opened again
  static UploadTexts from(const TextLookup& lookup);
};

struct AiModeTexts {
  std::string foreign_page;  // after "show:"
  std::string no_field;
  std::string not_taken;
  std::string not_uploaded;
  std::string no_answer;
  std::string speech_failed;   // followed by the recogniser's error code and "."
  std::string script_stopped;  // followed by the exception's message
  static AiModeTexts from(const TextLookup& lookup);
};

struct ImageSearchTexts {
  std::string foreign_page;
  std::string script_stopped;
  static ImageSearchTexts from(const TextLookup& lookup);
};

struct SignInTexts {
  std::string why;  // the strip's tooltip
  std::string signed_out;
  std::string sign_in;  // the link
  std::string hide;     // the button's label
  static SignInTexts from(const TextLookup& lookup);
};

}  // namespace tessivo

#pragma once
// What the scripts in Google's pages report, as the native side reads it, and the one test
// of a browser window's address that the reports need.

#include <string>
#include <string_view>
#include <variant>

namespace tessivo {

struct PageMessage {
  struct Ready {};      // the listening script started the speech recognition
  struct Listening {};  // the microphone delivers sound
  struct Heard {
    std::string words;  // all words recognised so far
  };
  struct Silent {};  // listening ended without words
  struct Sent {};    // the question or the picture has gone
  struct Answer {
    std::string text;
    bool complete = false;  // false: the answer so far
  };
  struct Show {  // Google shows a page of its own
    std::string text;
  };
  struct Failed {
    std::string text;
  };
  std::variant<Ready, Listening, Heard, Silent, Sent, Answer, Show, Failed> value;
};

// Byte for byte and case-sensitive; anything that is no known report is Failed with the
// whole text.
PageMessage parse_page_message(std::string_view text);

// Whether the address is AI Mode's search page without a question yet: https, the search
// host, "/search?" and a query with the piece "udm=50" and no piece beginning with "q=". The
// address is taken as written, neither decoded nor cut at "#".
bool is_empty_ai_mode_page(std::string_view address);

}  // namespace tessivo

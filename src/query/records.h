#pragma once
// What travels between the editor, the query threads and the browser windows for one query
// or spoken question.

#include <cstdint>
#include <string>
#include <variant>

#include "image/image.h"
#include "settings/settings.h"

namespace tessivo {

// An editor window as its handle's value: the neutral side only hands it on.
using WindowHandle = std::uintptr_t;

// What a query button's thread is given.
struct QueryJob {
  Image picture;  // the rendered selection with its annotations
  QueryButton button;
  WindowHandle overlay = 0;  // receives the result
  uint64_t request = 0;      // the editor's number for this query
};

// What a spoken question's thread is given; it has no prompt, so no button.
struct VoiceQuestionJob {
  Image picture;
  WindowHandle overlay = 0;
  uint64_t request = 0;
};

// What a query thread posts back to the editor.
struct QueryResult {
  struct Browser {  // an address for the program's browser window and the script to run there
    std::string url;
    std::string script;
    friend bool operator==(const Browser&, const Browser&) = default;
  };
  struct UploadPage {  // a complete page for the default browser
    std::string html;
    friend bool operator==(const UploadPage&, const UploadPage&) = default;
  };
  struct Failed {  // the picture could not be prepared
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  std::variant<Browser, UploadPage, Failed> value;
  friend bool operator==(const QueryResult&, const QueryResult&) = default;
};

enum class QueryKind : uint8_t { Button, Voice };

// What a browser window holds for one query while it is pending and running.
struct QueryRequest {
  QueryKind kind = QueryKind::Button;
  WindowHandle overlay = 0;  // Voice only: the editor that hears how the question goes
  std::string name;          // the button's name; the title of failure notices
  std::string title;         // the window's title while the query runs
  std::string script;
  Image picture;  // goes to the clipboard when the query fails
  Mode mode = Mode::ai;
};

}  // namespace tessivo

#pragma once
// What the worker threads post back to the overlay, each boxed in the message's lParam: a
// query's or a spoken question's page, the spoken question's page reports, the text read from
// the selection, and the rectangles of private data found in it.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/rect.h"
#include "query/records.h"

namespace tessivo {

struct VoiceEvent {
  struct Listening {};
  struct Heard {
    std::string words;  // all words recognised so far
  };
  struct Silent {};
  struct Done {};
  struct Failed {
    std::string text;
  };
  std::variant<Listening, Heard, Silent, Done, Failed> value;
};

// The recognised text, or the error that ended the reading.
using TextReadResult = Result<std::string>;
// Rectangles in frozen-image coordinates inside the selection (possibly none), or the error.
using MaskResult = Result<std::vector<IntRect>>;

// One boxed result as the overlay receives it; the holder owns the box.
struct OverlayResult {
  struct Query {
    uint64_t request = 0;
    std::unique_ptr<QueryResult> result;
  };
  struct Voice {
    std::unique_ptr<VoiceEvent> event;
  };
  struct Text {
    uint64_t run = 0;  // the run number the reading was started with
    std::unique_ptr<TextReadResult> result;
  };
  struct Mask {
    uint64_t run = 0;  // the run number the masking was started with
    std::unique_ptr<MaskResult> result;
  };
  std::variant<Query, Voice, Text, Mask> value;
};

}  // namespace tessivo

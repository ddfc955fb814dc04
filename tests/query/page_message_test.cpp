#include "query/page_message.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivo {
namespace {

// The variant's name and its text fields, for comparing.
std::string shown(const PageMessage& m) {
  using M = PageMessage;
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, M::Ready>) return "Ready";
        if constexpr (std::is_same_v<V, M::Listening>) return "Listening";
        if constexpr (std::is_same_v<V, M::Heard>) return "Heard[" + v.words + "]";
        if constexpr (std::is_same_v<V, M::Silent>) return "Silent";
        if constexpr (std::is_same_v<V, M::Sent>) return "Sent";
        if constexpr (std::is_same_v<V, M::Answer>)
          return std::string(v.complete ? "Answer" : "Partial") + "[" + v.text + "]";
        if constexpr (std::is_same_v<V, M::Show>) return "Show[" + v.text + "]";
        if constexpr (std::is_same_v<V, M::Failed>) return "Failed[" + v.text + "]";
      },
      m.value);
}

TEST(ParsePageMessage, Cases) {
  const struct {
    std::string_view text, expected;
  } cases[] = {
      {"ready", "Ready"},
      {"listening", "Listening"},
      {"silent", "Silent"},
      {"sent", "Sent"},
      {"heard:", "Heard[]"},
      {"heard:hello there", "Heard[hello there]"},
      {"partial:Paris", "Partial[Paris]"},
      {"answer:Paris is\nthe capital", "Answer[Paris is\nthe capital]"},
      {"answer:", "Answer[]"},
      {"show:A robot check", "Show[A robot check]"},
      {"Sent", "Failed[Sent]"},
      {"sent ", "Failed[sent ]"},
      {"Heard:x", "Failed[Heard:x]"},
      {"", "Failed[]"},
      {"AI Mode's answer never came.", "Failed[AI Mode's answer never came.]"},
      {"heard:answer:x", "Heard[answer:x]"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(parse_page_message(c.text)), c.expected) << c.text;
}

TEST(IsEmptyAiModePage, Cases) {
  const struct {
    std::string_view address;
    bool empty;
  } cases[] = {
      {"https://www.google.com/search?udm=50&hl=de", true},
      {"https://www.google.com/search?hl=de&udm=50", true},
      {"https://www.google.com/search?udm=50", true},
      {"https://www.google.com/search?udm=50&hl=de&q=who", false},
      {"https://www.google.com/search?q=who&udm=50", false},
      {"https://www.google.com/search?q=&udm=50", false},
      {"https://www.google.com/search?udm=50&aq=who", true},
      {"https://www.google.com/search?udm=5", false},
      {"https://www.google.com/search?udm=500", false},
      {"https://www.google.com/search?udm%3D50", false},  // not decoded
      {"https://www.google.com/search?hl=de#udm=50", false},
      {"https://www.google.com/search?udm=50&x#&q=y", false},  // a fragment is not cut off
      {"https://www.google.com/search?udm=50#x", false},
      {"https://images.google.com/search?udm=50", false},
      {"https://www.google.com/ai?udm=50", false},
      {"http://www.google.com/search?udm=50", false},
      {"https://WWW.google.com/search?udm=50", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_empty_ai_mode_page(c.address), c.empty) << c.address;
}

}  // namespace
}  // namespace tessivo

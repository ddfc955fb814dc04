#include "text/fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivo {
namespace {

struct FillCase {
  const char* name;
  std::string_view text;
  std::vector<Placeholder> values;
  std::string expected;
};

std::string fill_with(std::string_view text, const std::vector<Placeholder>& values) {
  // fill takes an initializer list; the cases give up to four values.
  switch (values.size()) {
    case 0:
      return fill(text, {});
    case 1:
      return fill(text, {values[0]});
    case 2:
      return fill(text, {values[0], values[1]});
    case 3:
      return fill(text, {values[0], values[1], values[2]});
    default:
      return fill(text, {values[0], values[1], values[2], values[3]});
  }
}

TEST(Fill, Cases) {
  const FillCase cases[] = {
      {"several named",
       "Couldn't write {path}: {error}.",
       {{"{path}", "C:\\a.png"}, {"{error}", "Access denied"}},
       "Couldn't write C:\\a.png: Access denied."},
      {"named in another order than listed",
       "{error} ({path})",
       {{"{path}", "p"}, {"{error}", "e"}},
       "e (p)"},
      {"repeated named", "{name}, {name} and {name}", {{"{name}", "x"}}, "x, x and x"},
      {"{} in order", "{} of {}", {{"{}", "1"}, {"{}", "2"}}, "1 of 2"},
      {"{} and named mixed",
       "{key}: {} then {}",
       {{"{}", "a"}, {"{key}", "K"}, {"{}", "b"}},
       "K: a then b"},
      {"more {} than values", "{} {} {}", {{"{}", "a"}}, "a {} {}"},
      {"more values than {}", "only {}", {{"{}", "a"}, {"{}", "b"}}, "only a"},
      {"value holding a named placeholder",
       "the button “{name}” is {owner}",
       {{"{name}", "{owner}"}, {"{owner}", "mine"}},
       "the button “{owner}” is mine"},
      {"value holding {}", "{} and {}", {{"{}", "{}"}, {"{}", "x"}}, "{} and x"},
      {"value holding its own placeholder", "{error}", {{"{error}", "bad {error}"}}, "bad {error}"},
      {"unknown placeholder stays", "{version} {path}", {{"{path}", "p"}}, "{version} p"},
      {"braces that are no placeholder", "{ side = {x} }", {{"{x}", "1"}}, "{ side = 1 }"},
      {"unclosed brace at the end", "a {", {{"{}", "v"}}, "a {"},
      {"no values", "Screenshot {date} {time}", {}, "Screenshot {date} {time}"},
      {"empty text", "", {{"{}", "v"}}, ""},
      {"multi-byte text around", "„{}“ – {name}", {{"{}", "ä"}, {"{name}", "中"}}, "„ä“ – 中"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_with(c.text, c.values), c.expected) << c.name;
}

TEST(FillMarkers, Cases) {
  const struct {
    const char* name;
    std::string_view text;
    std::string expected;
  } cases[] = {
      {"markers among script braces", "const a = {x: @@a@@}; if (b) { f(@@b@@); }",
       "const a = {x: \"A\"}; if (b) { f({}); }"},
      {"repeated marker", "@@a@@@@a@@", "\"A\"\"A\""},
      {"a value holding a marker is not searched again", "[@@b@@|@@c@@]", "[{}|@@a@@]"},
      {"unknown marker stays", "@@d@@ @@a@@", "@@d@@ \"A\""},
      {"lone and tripled at signs", "a@b @@ @@@a@@", "a@b @@ @\"A\""},
      {"at the very end", "x@@", "x@@"},
      {"empty text", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill_markers(c.text, {{"@@a@@", "\"A\""}, {"@@b@@", "{}"}, {"@@c@@", "@@a@@"}}),
              c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace tessivo

// One masking run over scripted readings and scripted answers of the model: the report byte for
// byte, the rectangles the findings give, and their move into the selection.
#include "mask/masking_run.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace tessivo {
namespace {

using Words = std::vector<std::pair<std::string, IntRect>>;

// A line of these words, its text the words joined by blanks.
OcrLine line(const Words& words) {
  OcrLine l;
  for (const auto& [text, rect] : words) {
    if (!l.text.empty()) l.text += ' ';
    l.text += text;
    l.words.push_back({text, rect});
  }
  return l;
}

// The model as a script: the same answer for every text, each text it was asked kept.
struct ScriptedModel {
  ModelSpans answer;
  std::vector<std::string> asked;
  PrivacyModelCall call() {
    return [this](std::string_view text) {
      asked.emplace_back(text);
      return answer;
    };
  }
};

ModelSpans not_downloaded() { return {ModelSpans::NotDownloaded{}}; }
ModelSpans failed(std::string text) { return {ModelSpans::Failed{std::move(text)}}; }
ModelSpans spans(std::vector<PrivateSpan> found) { return {ModelSpans::Spans{std::move(found)}}; }

// Words 10 pixels high get a margin of 2.
const Words kMailLine{{"mail", {0, 0, 30, 10}}, {"anna@example.org", {40, 0, 140, 10}}};
constexpr IntRect kMailRect{38, -2, 142, 12};

// The time of the model's line as "#.##", which no clock gives twice alike.
std::string without_time(const std::string& report) {
  static const std::regex took("  the model took [0-9]+\\.[0-9]{2} s\n");
  return std::regex_replace(report, took, "  the model took #.## s\n");
}

TEST(FindPrivateRects, ReportsAndRectangles) {
  struct Case {
    const char* name;
    OcrReadings readings;
    ModelSpans model;
    std::string report;
    std::vector<IntRect> rects;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"no text", {}, not_downloaded(), "Reading 1:\n\n  the model isn't downloaded\n", {}, {""}},
      {"the rules alone while the model isn't downloaded",
       {{line(kMailLine)}, std::nullopt},
       not_downloaded(),
       "Reading 1:\nmail anna@example.org\n"
       "  rules: e-mail anna@example.org\n"
       "  the model isn't downloaded\n",
       {kMailRect},
       {"mail anna@example.org"}},
      {"a model that failed",
       {{line(kMailLine)}, std::nullopt},
       failed("the model file is damaged"),
       "Reading 1:\nmail anna@example.org\n"
       "  rules: e-mail anna@example.org\n"
       "  the model failed: the model file is damaged\n",
       {kMailRect},
       {"mail anna@example.org"}},
      {"the model's spans after the rules', with its time; over the same words one rectangle",
       {{line(kMailLine)}, std::nullopt},
       spans({{5, 21, PrivateKind::Name}, {5, 9, PrivateKind::Email}}),
       "Reading 1:\nmail anna@example.org\n"
       "  rules: e-mail anna@example.org\n"
       "  model: name anna@example.org\n"
       "  model: e-mail anna\n"
       "  the model took #.## s\n",
       {kMailRect},
       {"mail anna@example.org"}},
      {"a span of the model past the end of the text is cut there",
       {{line({{"Anna", {0, 0, 40, 10}}})}, std::nullopt},
       spans({{2, 400, PrivateKind::Name}}),
       "Reading 1:\nAnna\n  model: name na\n  the model took #.## s\n",
       {{-2, -2, 42, 12}},
       {"Anna"}},
      {"two readings, each searched, the overlapping rectangles of both merged",
       {{line(kMailLine), line({{"IP", {0, 30, 20, 40}}, {"10.0.0.1", {30, 30, 90, 40}}})},
        std::vector<OcrLine>{
            line({{"mail", {0, 0, 30, 10}}, {"anna@example.org", {45, 1, 150, 11}}})}},
       not_downloaded(),
       "Reading 1:\nmail anna@example.org\nIP 10.0.0.1\n"
       "  rules: e-mail anna@example.org\n"
       "  rules: IP address 10.0.0.1\n"
       "  the model isn't downloaded\n"
       "Reading 2:\nmail anna@example.org\n"
       "  rules: e-mail anna@example.org\n"
       "  the model isn't downloaded\n",
       {{28, 28, 92, 42}, {38, -2, 152, 13}},
       {"mail anna@example.org\nIP 10.0.0.1", "mail anna@example.org"}},
      {"a finding over a line end: a box on each line, apart",
       {{line({{"to", {0, 0, 20, 10}}, {"Anna", {30, 0, 70, 10}}}),
         line({{"Berg", {0, 40, 40, 50}}, {"here", {50, 40, 90, 50}}})},
        std::nullopt},
       spans({{3, 12, PrivateKind::Name}}),
       "Reading 1:\nto Anna\nBerg here\n  model: name Anna\nBerg\n  the model took #.## s\n",
       {{28, -2, 72, 12}, {-2, 38, 42, 52}},
       {"to Anna\nBerg here"}},
      {"a finding over a line end: the boxes of close lines merged",
       {{line({{"to", {0, 0, 20, 10}}, {"Anna", {30, 0, 70, 10}}}),
         line({{"Berg", {30, 12, 70, 22}}, {"here", {80, 12, 120, 22}}})},
        std::nullopt},
       spans({{3, 12, PrivateKind::Name}}),
       "Reading 1:\nto Anna\nBerg here\n  model: name Anna\nBerg\n  the model took #.## s\n",
       {{28, -2, 72, 24}},
       {"to Anna\nBerg here"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedModel model{c.model, {}};
    const MaskFindings found = find_private_rects(c.readings, model.call());
    EXPECT_EQ(without_time(found.report), c.report);
    EXPECT_EQ(found.rects, c.rects);
    EXPECT_EQ(model.asked, c.asked);
  }
}

TEST(FindPrivateRects, TheModelsTimeHasTwoDecimals) {
  ScriptedModel model{spans({}), {}};
  const MaskFindings found = find_private_rects({{line(kMailLine)}, std::nullopt}, model.call());
  EXPECT_TRUE(std::regex_search(found.report, std::regex("\n  the model took 0\\.[0-9]{2} s\n$")))
      << found.report;
}

TEST(MoveIntoSelection, MovedByTheCornerAndClampedToTheSelection) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    IntRect selection;
    IntRect rect;
    IntRect moved;
  };
  const Case cases[] = {
      {{100, 50, 300, 150}, {10, 20, 30, 40}, {110, 70, 130, 90}},
      {{100, 50, 300, 150}, {-2, -2, 205, 104}, {100, 50, 300, 150}},  // padding past the edges
      {{-1920, -300, -1000, 200}, {-3, 5, 40, 600}, {-1920, -295, -1880, 200}},
      {{-1920, -300, -1000, 200}, {910, 490, 930, 510}, {-1010, 190, -1000, 200}},
      // Far beyond the i32 range in between: no wrap-around.
      {{kMax - 10, kMin + 10, kMax, kMin + 20},
       {5, -20, kMax, 5},
       {kMax - 5, kMin + 10, kMax, kMin + 15}},
  };
  for (const Case& c : cases) {
    const std::vector<IntRect> rects{c.rect};
    EXPECT_EQ(move_into_selection(rects, c.selection), std::vector<IntRect>{c.moved})
        << c.rect.left << "," << c.rect.top << " in " << c.selection.left << "," << c.selection.top;
  }
  // None dropped or reordered, an empty one included.
  const std::vector<IntRect> rects{{5, 5, 6, 6}, {50, 0, 10, 10}, {0, 0, 1, 1}};
  EXPECT_EQ(move_into_selection(rects, {10, 10, 20, 20}),
            (std::vector<IntRect>{{15, 15, 16, 16}, {60, 10, 20, 20}, {10, 10, 11, 11}}));
}

}  // namespace
}  // namespace tessivo

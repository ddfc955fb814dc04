#include "mask/mask_rects.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tessivo {
namespace {

constexpr PrivateKind S = PrivateKind::Secret;
constexpr PrivateKind A = PrivateKind::AccountNumber;
constexpr PrivateKind E = PrivateKind::Email;

// Two lines of words 10 pixels high (a margin of 2), 20 pixels apart.
//   line 0: "user anna@example.org pin 1234"
//   line 1: "card 4111 1111"
MaskText two_lines() {
  const std::vector<OcrLine> lines{
      {"user anna@example.org pin 1234",
       {{"user", {0, 0, 40, 10}},
        {"anna@example.org", {50, 0, 200, 10}},
        {"pin", {210, 0, 240, 10}},
        {"1234", {250, 0, 290, 10}}}},
      {"card 4111 1111",
       {{"card", {0, 30, 40, 40}}, {"4111", {50, 30, 90, 40}}, {"1111", {100, 30, 140, 40}}}}};
  return join_ocr_words(lines);
}

PrivateSpan over(const MaskText& t, std::string_view piece, PrivateKind kind, std::size_t skip = 0,
                 std::size_t length = std::string::npos) {
  const std::size_t at = t.text.find(piece) + skip;
  return {at, at + std::min(piece.size() - skip, length), kind};
}

TEST(SpanWordBoxes, OneWordGivesItsPaddedRectangle) {
  const MaskText t = two_lines();
  const std::vector<PrivateSpan> spans{over(t, "anna@example.org", E)};
  EXPECT_EQ(span_word_boxes(t, spans), (std::vector<MaskRect>{{48, -2, 202, 12, E}}));
}

TEST(SpanWordBoxes, ThreeWordsOfALineGiveOneBox) {
  const MaskText t = two_lines();
  const std::vector<PrivateSpan> spans{over(t, "anna@example.org pin 1234", S)};
  EXPECT_EQ(span_word_boxes(t, spans), (std::vector<MaskRect>{{48, -2, 292, 12, S}}));
}

TEST(SpanWordBoxes, ASpanOverALineBreakGivesOneBoxPerLine) {
  const MaskText t = two_lines();
  const std::vector<PrivateSpan> spans{over(t, "1234\ncard", S)};
  EXPECT_EQ(span_word_boxes(t, spans),
            (std::vector<MaskRect>{{248, -2, 292, 12, S}, {-2, 28, 42, 42, S}}));
}

TEST(SpanWordBoxes, NeighboursTouchedByDifferentSpansShareTheFirstKind) {
  const MaskText t = two_lines();
  const std::vector<PrivateSpan> spans{over(t, "1111", S), over(t, "4111", A)};
  EXPECT_EQ(span_word_boxes(t, spans), (std::vector<MaskRect>{{48, 28, 142, 42, A}}));
}

TEST(SpanWordBoxes, TheFirstSpanInTheGivenOrderGivesTheKind) {
  const MaskText t = two_lines();
  const std::vector<PrivateSpan> spans{over(t, "pin", E), over(t, "anna@example.org pin", S)};
  EXPECT_EQ(span_word_boxes(t, spans), (std::vector<MaskRect>{{48, -2, 242, 12, S}}));
}

TEST(SpanWordBoxes, AWordNoSpanTouchesEndsTheRun) {
  const MaskText t = two_lines();
  const std::vector<PrivateSpan> spans{over(t, "user", S), over(t, "pin", S)};
  EXPECT_EQ(span_word_boxes(t, spans),
            (std::vector<MaskRect>{{-2, -2, 42, 12, S}, {208, -2, 242, 12, S}}));
}

TEST(SpanWordBoxes, OneCharacterInsideAWordCoversTheWord) {
  const MaskText t = two_lines();
  const std::vector<PrivateSpan> spans{over(t, "anna@example.org", E, 4, 1)};
  EXPECT_EQ(span_word_boxes(t, spans), (std::vector<MaskRect>{{48, -2, 202, 12, E}}));
}

TEST(SpanWordBoxes, ABlankBetweenWordsTouchesNone) {
  const MaskText t = two_lines();
  const std::vector<PrivateSpan> spans{over(t, "user ", S, 4)};
  EXPECT_TRUE(span_word_boxes(t, spans).empty());
}

TEST(SpanWordBoxes, NoSpansNoRectangles) { EXPECT_TRUE(span_word_boxes(two_lines(), {}).empty()); }

TEST(SpanWordBoxes, AnEmptyWordRectangleAddsNothingToItsBox) {
  const std::vector<OcrLine> lines{{"a b", {{"a", {0, 0, 0, 0}}, {"b", {10, 0, 20, 10}}}}};
  const MaskText t = join_ocr_words(lines);
  const std::vector<PrivateSpan> spans{{0, t.text.size(), S}};
  EXPECT_EQ(span_word_boxes(t, spans), (std::vector<MaskRect>{{8, -2, 22, 12, S}}));
}

struct PadCase {
  const char* name;
  int32_t height;
  int32_t margin;
};

class Pad : public ::testing::TestWithParam<PadCase> {};

TEST_P(Pad, FollowsTheHeight) {
  const PadCase& c = GetParam();
  const std::vector<WordBox> boxes{{{100, 100, 150, 100 + c.height}, A, 0}};
  const int32_t m = c.margin;
  EXPECT_EQ(pad_mask_boxes(boxes),
            (std::vector<MaskRect>{{100 - m, 100 - m, 150 + m, 100 + c.height + m, A}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Pad,
                         ::testing::Values(PadCase{"ten_rounds_half_up", 10, 2},
                                           PadCase{"twenty", 20, 3}, PadCase{"three", 3, 2},
                                           PadCase{"zero", 0, 2}, PadCase{"negative", -7, 2},
                                           PadCase{"seventeen", 17, 3},
                                           PadCase{"hundred", 100, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pad, KeepsOrderAndKinds) {
  const std::vector<WordBox> boxes{{{0, 0, 10, 10}, E, 0}, {{0, 20, 10, 30}, S, 1}};
  EXPECT_EQ(pad_mask_boxes(boxes),
            (std::vector<MaskRect>{{-2, -2, 12, 12, E}, {-2, 18, 12, 32, S}}));
}

TEST(Pad, SaturatesAtTheEdgesOfTheCoordinates) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  const std::vector<WordBox> boxes{{{lo, lo, hi, hi}, S, 0}};
  EXPECT_EQ(pad_mask_boxes(boxes), (std::vector<MaskRect>{{lo, lo, hi, hi, S}}));
}

TEST(MergeMaskRects, RectanglesSharingAnEdgeStayTwo) {
  const std::vector<MaskRect> in{{0, 0, 10, 10, S}, {10, 0, 20, 10, E}, {0, 10, 10, 20, A}};
  EXPECT_EQ(merge_mask_rects(in), in);
}

TEST(MergeMaskRects, OnePixelOfOverlapUnites) {
  const std::vector<MaskRect> in{{0, 0, 10, 10, S}, {9, 9, 20, 20, E}};
  EXPECT_EQ(merge_mask_rects(in), (std::vector<MaskRect>{{0, 0, 20, 20, E}}));
}

TEST(MergeMaskRects, AThirdRectangleOverlappingOnlyTheUnionJoinsItInAnyOrder) {
  const MaskRect a{0, 0, 10, 10, S};
  const MaskRect b{8, 0, 20, 10, E};
  const MaskRect c{18, 5, 30, 15, A};  // overlaps b only
  const std::vector<std::vector<MaskRect>> orders{{a, b, c}, {a, c, b}, {b, a, c},
                                                  {b, c, a}, {c, a, b}, {c, b, a}};
  for (const auto& order : orders) {
    const std::vector<MaskRect> out = merge_mask_rects(order);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ((IntRect{out[0].left, out[0].top, out[0].right, out[0].bottom}),
              (IntRect{0, 0, 30, 15}));
  }
}

TEST(MergeMaskRects, AUnionIsCheckedAgainstTheWholeListAgain) {
  // c misses a, meets b, and the union of c and b then meets a, earlier in the list.
  const std::vector<MaskRect> in{{0, 0, 10, 10, S}, {5, 20, 15, 30, E}, {12, 5, 20, 25, A}};
  EXPECT_EQ(merge_mask_rects(in), (std::vector<MaskRect>{{0, 0, 20, 30, A}}));
}

TEST(MergeMaskRects, TheRectangleBeingPlacedKeepsItsKindAndGoesLast) {
  const std::vector<MaskRect> in{{0, 0, 10, 10, S}, {100, 0, 110, 10, E}, {5, 5, 15, 15, A}};
  EXPECT_EQ(merge_mask_rects(in), (std::vector<MaskRect>{{100, 0, 110, 10, E}, {0, 0, 15, 15, A}}));
}

TEST(MergeMaskRects, NothingOverlapsAfterwards) {
  std::vector<MaskRect> in;
  for (int i = 0; i < 40; ++i) {
    const int32_t x = (i * 37) % 200;
    const int32_t y = (i * 53) % 120;
    in.push_back({x, y, x + 15 + i % 7, y + 12 + i % 5, S});
  }
  const std::vector<MaskRect> out = merge_mask_rects(in);
  EXPECT_LT(out.size(), in.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (std::size_t j = i + 1; j < out.size(); ++j) {
      const IntRect a{out[i].left, out[i].top, out[i].right, out[i].bottom};
      const IntRect b{out[j].left, out[j].top, out[j].right, out[j].bottom};
      EXPECT_FALSE(a.intersects(b)) << i << " " << j;
    }
  }
}

TEST(UniteRects, LeavesOutEmptyRectangles) {
  const IntRect a{0, 0, 10, 10};
  const IntRect empty{50, 50, 50, 60};
  const IntRect other_empty{70, 70, 60, 80};
  EXPECT_EQ(unite_rects(a, IntRect{5, 5, 20, 30}), (IntRect{0, 0, 20, 30}));
  EXPECT_EQ(unite_rects(a, empty), a);
  EXPECT_EQ(unite_rects(empty, a), a);
  EXPECT_EQ(unite_rects(empty, other_empty), other_empty);
}

}  // namespace
}  // namespace tessivo

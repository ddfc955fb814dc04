// The invitation's card: its place beside the taskbar before and after the page's size, the
// page's numbers, the speech written into the page, and the start-up answer's decision.
#include "invite/invite_card.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessivo {
namespace {

using nlohmann::json;

constexpr IntRect kWork{0, 0, 1920, 1040};  // a taskbar 40 pixels high below it

TEST(InviteBox, AtOpenItSits12PixelsInsideTheCornerNearestTheTaskbar) {
  struct Case {
    const char* what;
    IntRect work;
    std::optional<TaskbarEdge> taskbar;
    IntRect box;
  };
  const Case cases[] = {
      {"bottom", kWork, TaskbarEdge::bottom, {1528, 878, 1908, 1028}},
      {"right", {0, 0, 1880, 1080}, TaskbarEdge::right, {1488, 918, 1868, 1068}},
      {"left", {40, 0, 1920, 1080}, TaskbarEdge::left, {52, 918, 432, 1068}},
      {"top", {0, 40, 1920, 1080}, TaskbarEdge::top, {1528, 52, 1908, 202}},
      {"query failed", kWork, std::nullopt, {1528, 878, 1908, 1028}},
      {"second monitor left of the first",
       {-1280, 0, 0, 984},
       TaskbarEdge::bottom,
       {-392, 822, -12, 972}},
      {"work area smaller than the card", {0, 0, 300, 100}, TaskbarEdge::bottom, {0, 0, 300, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(invite_box_at_open(c.work, c.taskbar), c.box) << c.what;
  }
}

TEST(InviteBox, AfterSizeTheCardIsThePagesSizeScaledWithAScaledMargin) {
  struct Case {
    const char* what;
    IntRect work;
    std::optional<TaskbarEdge> taskbar;
    std::uint32_t dpi;
    json message;
    IntRect box;
  };
  const json size = {{"type", "size"}, {"width", 380}, {"height", 141}};
  const Case cases[] = {
      {"bottom, 96 dpi", kWork, TaskbarEdge::bottom, 96, size, {1528, 887, 1908, 1028}},
      {"right", {0, 0, 1880, 1080}, TaskbarEdge::right, 96, size, {1488, 927, 1868, 1068}},
      {"left", {40, 0, 1920, 1080}, TaskbarEdge::left, 96, size, {52, 927, 432, 1068}},
      {"top", {0, 40, 1920, 1080}, TaskbarEdge::top, 96, size, {1528, 52, 1908, 193}},
      {"query failed", kWork, std::nullopt, 96, size, {1528, 887, 1908, 1028}},
      // 570 by 211 (211.5 truncated), margin 18.
      {"144 dpi", kWork, TaskbarEdge::bottom, 144, size, {1332, 811, 1902, 1022}},
      {"144 dpi, left", {40, 0, 1920, 1080}, TaskbarEdge::left, 144, size, {58, 851, 628, 1062}},
      {"below 97 dpi counts as 96", kWork, TaskbarEdge::bottom, 72, size, {1528, 887, 1908, 1028}},
      {"fractions rounded up",
       kWork,
       TaskbarEdge::bottom,
       96,
       json{{"type", "size"}, {"width", 379.01}, {"height", 140.5}},
       {1528, 887, 1908, 1028}},
      {"missing or no numbers: 380 by 150",
       kWork,
       TaskbarEdge::bottom,
       96,
       json{{"type", "size"}, {"width", "wide"}},
       {1528, 878, 1908, 1028}},
      {"not-a-number: 0",
       kWork,
       TaskbarEdge::bottom,
       96,
       json{{"type", "size"}, {"width", std::nan("")}, {"height", 141}},
       {1908, 887, 1908, 1028}},
      {"negative: 0",
       kWork,
       TaskbarEdge::bottom,
       96,
       json{{"type", "size"}, {"width", -500}, {"height", -1e12}},
       {1908, 1028, 1908, 1028}},
      // 2^31 - 1 times 144 overflows 32 bits; the card is the work area at most.
      {"beyond 32 bits",
       kWork,
       TaskbarEdge::bottom,
       144,
       json{{"type", "size"}, {"width", 4294967296.0}, {"height", std::uint64_t{1} << 63}},
       {0, 0, 1920, 1040}},
      {"just under 32 bits at 144 dpi",
       kWork,
       TaskbarEdge::left,
       144,
       json{{"type", "size"}, {"width", 2147483647}, {"height", 141}},
       {0, 811, 1920, 1022}},
      {"an enormous dpi",
       kWork,
       TaskbarEdge::bottom,
       std::numeric_limits<std::uint32_t>::max(),
       size,
       {0, 0, 1920, 1040}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(invite_box_after_size(c.work, c.taskbar, c.dpi, c.message), c.box) << c.what;
  }
}

TEST(InviteBox, ThePagesNumbers) {
  struct Case {
    json value;
    std::int32_t number;
  };
  const Case cases[] = {
      {json(0), 0},
      {json(380), 380},
      {json(-3), -3},
      {json(12.2), 13},
      {json(-12.7), -12},
      {json(2147483647.5), 2147483647},
      {json(std::int64_t{1} << 40), 2147483647},
      {json(-(std::int64_t{1} << 40)), std::numeric_limits<std::int32_t>::min()},
      {json(std::numeric_limits<std::uint64_t>::max()), 2147483647},
      {json(1e300), 2147483647},
      {json(std::nan("")), 0},
      {json(std::numeric_limits<double>::infinity()), 2147483647},
      {json("12"), 77},
      {json(nullptr), 77},
      {json(true), 77},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(invite_page_number(&c.value, 77), c.number) << c.value.dump();
  }
  EXPECT_EQ(invite_page_number(nullptr, 77), 77);
}

TEST(InviteSpeech, NoTranslationCanCloseThePagesScript) {
  const json texts = {{"title", "Anmelden</script><script>alert(1)</script>"},
                      {"why", "a < b, \"quoted\", \\ and \u2028"}};
  const std::string speech = invite_speech("de", texts, false);
  EXPECT_EQ(speech.find('<'), std::string::npos) << speech;
  EXPECT_NE(speech.find("\\u003c/script>"), std::string::npos) << speech;
  // Read back, it is the object the page is given.
  EXPECT_EQ(json::parse(speech),
            (json{{"language", "de"}, {"rightToLeft", false}, {"texts", texts}}));
  EXPECT_EQ(invite_speech("ar", json::object(), true),
            R"({"language":"ar","rightToLeft":true,"texts":{}})");
}

TEST(InviteSpeech, TheMarkerIsReplacedOnceAndNothingElseChanges) {
  EXPECT_EQ(invite_document("a {{speech}} b", R"({"x":"{{speech}}"})"),
            R"(a {"x":"{{speech}}"} b)");
  EXPECT_EQ(invite_document("no marker", "{}"), "no marker");
}

TEST(InviteAtStart, OpensNowOrWaitsForTheChain) {
  EXPECT_EQ(start_invite(true, false), StartInvite::none);
  EXPECT_EQ(start_invite(true, true), StartInvite::none);
  EXPECT_EQ(start_invite(false, false), StartInvite::open_now);
  EXPECT_EQ(start_invite(false, true), StartInvite::pending);
}

}  // namespace
}  // namespace tessivo

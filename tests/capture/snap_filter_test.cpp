#include "capture/snap_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessivo {
namespace {

struct Facts {
  bool visible = true;
  bool iconic = false;
  uint32_t ex_style = 0;
  std::optional<LayeredAttributes> layered = LayeredAttributes{};
  uint32_t cloaked = 0;
  std::u16string class_name = u"Notepad";
  std::optional<IntRect> frame_bounds;
  std::optional<IntRect> window_rect = IntRect{10, 20, 300, 400};
};

// Answers from the facts and notes each question asked.
class FakeWindow : public WindowProbe {
 public:
  explicit FakeWindow(Facts f) : f_(std::move(f)) {}
  std::vector<std::string> asked;

  bool is_visible() override { return note("visible"), f_.visible; }
  bool is_iconic() override { return note("iconic"), f_.iconic; }
  uint32_t extended_style() override { return note("style"), f_.ex_style; }
  std::optional<LayeredAttributes> layered_attributes() override {
    return note("layered"), f_.layered;
  }
  uint32_t cloaked() override { return note("cloaked"), f_.cloaked; }
  std::u16string class_name() override { return note("class"), f_.class_name; }
  std::optional<IntRect> extended_frame_bounds() override { return note("frame"), f_.frame_bounds; }
  std::optional<IntRect> window_rect() override { return note("rect"), f_.window_rect; }

 private:
  void note(const char* what) { asked.emplace_back(what); }
  Facts f_;
};

Facts with(auto change) {
  Facts f;
  change(f);
  return f;
}

constexpr IntRect kRect{10, 20, 300, 400};
constexpr IntRect kFrame{17, 20, 293, 393};

TEST(SnapWindowRect, KeepsOrDropsByTheWindowsFacts) {
  struct Case {
    const char* name;
    Facts facts;
    std::optional<IntRect> expected;
  };
  const Case cases[] = {
      {"an ordinary window: its window rectangle", Facts{}, kRect},
      {"DWM's frame bounds win over the window rectangle",
       with([](Facts& f) { f.frame_bounds = kFrame; }), kFrame},
      {"hidden", with([](Facts& f) { f.visible = false; }), std::nullopt},
      {"minimised", with([](Facts& f) { f.iconic = true; }), std::nullopt},
      {"tool window", with([](Facts& f) { f.ex_style = kExToolWindow; }), std::nullopt},
      {"click-through", with([](Facts& f) { f.ex_style = kExTransparent; }), std::nullopt},
      {"layered at alpha 0", with([](Facts& f) {
         f.ex_style = kExLayered;
         f.layered = LayeredAttributes{0, kLayeredAlpha};
       }),
       std::nullopt},
      {"layered at alpha 1", with([](Facts& f) {
         f.ex_style = kExLayered;
         f.layered = LayeredAttributes{1, kLayeredAlpha};
       }),
       kRect},
      {"layered with a colour key and alpha 0 but no alpha flag", with([](Facts& f) {
         f.ex_style = kExLayered;
         f.layered = LayeredAttributes{0, 0x1};
       }),
       kRect},
      {"layered whose attributes cannot be read", with([](Facts& f) {
         f.ex_style = kExLayered;
         f.layered = std::nullopt;
       }),
       kRect},
      {"alpha 0 without the layered style is not asked", with([](Facts& f) {
         f.layered = LayeredAttributes{0, kLayeredAlpha};
       }),
       kRect},
      {"cloaked", with([](Facts& f) { f.cloaked = 2; }), std::nullopt},
      {"the desktop, Progman", with([](Facts& f) { f.class_name = u"Progman"; }), std::nullopt},
      {"the desktop, WorkerW", with([](Facts& f) { f.class_name = u"WorkerW"; }), std::nullopt},
      {"class names compare exactly", with([](Facts& f) { f.class_name = u"progman"; }), kRect},
      {"a longer class name", with([](Facts& f) { f.class_name = u"WorkerWx"; }), kRect},
      {"no rectangle to be had", with([](Facts& f) { f.window_rect = std::nullopt; }),
       std::nullopt},
      {"other extended styles do not matter",
       with([](Facts& f) { f.ex_style = 0x00000008 | 0x00040000; }), kRect},  // topmost, app
  };
  for (const Case& c : cases) {
    FakeWindow window(c.facts);
    EXPECT_EQ(snap_window_rect(window), c.expected) << c.name;
  }
}

TEST(SnapWindowRect, AsksNoMoreThanItNeeds) {
  struct Case {
    const char* name;
    Facts facts;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"hidden", with([](Facts& f) { f.visible = false; }), {"visible"}},
      {"minimised", with([](Facts& f) { f.iconic = true; }), {"visible", "iconic"}},
      {"tool window",
       with([](Facts& f) { f.ex_style = kExToolWindow; }),
       {"visible", "iconic", "style"}},
      {"cloaked", with([](Facts& f) { f.cloaked = 1; }), {"visible", "iconic", "style", "cloaked"}},
      {"layered and kept",
       with([](Facts& f) { f.ex_style = kExLayered; }),
       {"visible", "iconic", "style", "layered", "cloaked", "class", "frame", "rect"}},
      {"frame bounds found",
       with([](Facts& f) { f.frame_bounds = kFrame; }),
       {"visible", "iconic", "style", "cloaked", "class", "frame"}},
  };
  for (const Case& c : cases) {
    FakeWindow window(c.facts);
    snap_window_rect(window);
    EXPECT_EQ(window.asked, c.asked) << c.name;
  }
}

}  // namespace
}  // namespace tessivo

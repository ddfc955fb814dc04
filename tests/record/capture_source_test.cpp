#include "record/capture_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_clock.h"

namespace tessivo {
namespace {

using namespace std::chrono_literals;
using test::at;

// A duplication that plays a script of what each acquire gives; every call is logged.
class ScriptedDuplication : public DuplicationPort {
 public:
  bool has_duplication() const override { return present; }
  Result<void> make_duplication() override {
    log.push_back("duplicate");
    if (!remake_works) return fail("still locked");
    present = true;
    return {};
  }
  void drop_duplication() override {
    log.push_back("drop");
    present = false;
  }
  Result<Acquired> acquire_next(uint32_t timeout) override {
    log.push_back("acquire " + std::to_string(timeout));
    if (script.empty()) return Acquired::Timeout;
    auto next = script.front();
    script.erase(script.begin());
    return next;
  }
  Result<void> read_staging() override {
    log.push_back("read");
    if (map_fails) return fail("The map failed.");
    return {};
  }
  void release_all() override {
    log.push_back("release");
    present = false;
  }

  bool present = true;
  bool remake_works = true;
  bool map_fails = false;
  std::vector<Result<Acquired>> script;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

struct Source {
  explicit Source(bool with_duplication = true)
      : source(
            with_duplication ? &duplication : nullptr,
            [this]() -> Result<void> {
              duplication.log.push_back("gdi");
              if (gdi_fails) return fail("The copy failed.");
              return {};
            },
            [this](std::string_view line) { lines.emplace_back(line); }, at(0s)) {}
  Log take() { return std::exchange(duplication.log, {}); }

  ScriptedDuplication duplication;
  bool gdi_fails = false;
  std::vector<std::string> lines;
  CaptureSource source;
};

TEST(CaptureSource, NewAndOldDesktopFramesAreBothRead) {
  Source s;
  s.duplication.script = {Acquired::NewFrame, Acquired::Timeout};
  ASSERT_TRUE(s.source.grab(at(1s)));
  EXPECT_EQ(s.take(), (Log{"acquire 0", "read"}));
  ASSERT_TRUE(s.source.grab(at(2s)));  // nothing new: the staging picture again
  EXPECT_EQ(s.take(), (Log{"acquire 0", "read"}));
  EXPECT_TRUE(s.source.uses_duplication());
  EXPECT_TRUE(s.lines.empty());
}

TEST(CaptureSource, ALostDesktopRepeatsTheLastImageAndIsRetriedOnceASecond) {
  Source s;
  s.duplication.script = {Acquired::AccessLost};
  s.duplication.remake_works = false;
  ASSERT_TRUE(s.source.grab(at(1s)));
  EXPECT_EQ(s.take(), (Log{"acquire 0", "drop", "read"}));
  ASSERT_TRUE(s.source.grab(at(2s)));  // a second after the last attempt (at 0)
  EXPECT_EQ(s.take(), (Log{"duplicate", "read"}));
  ASSERT_TRUE(s.source.grab(at(2500ms)));  // too soon
  EXPECT_EQ(s.take(), (Log{"read"}));
  s.duplication.remake_works = true;
  ASSERT_TRUE(s.source.grab(at(2900ms)));
  EXPECT_EQ(s.take(), (Log{"read"}));
  s.duplication.script = {Acquired::NewFrame};
  ASSERT_TRUE(s.source.grab(at(3s)));
  EXPECT_EQ(s.take(), (Log{"duplicate", "acquire 0", "read"}));
  EXPECT_TRUE(s.source.uses_duplication());
  EXPECT_TRUE(s.lines.empty());
}

TEST(CaptureSource, AFailureHandsOverToGdiFromThatFrameOnForGood) {
  const struct {
    const char* name;
    bool acquire_fails;
    bool map_fails;
    std::string line;
    Log first;
  } cases[] = {
      {"acquire",
       true,
       false,
       "The graphics card stopped handing the screen over: gone",
       {"acquire 0", "release", "gdi"}},
      {"map",
       false,
       true,
       "The graphics card stopped handing the screen over: The map failed.",
       {"acquire 0", "read", "release", "gdi"}},
  };
  for (const auto& c : cases) {
    Source s;
    if (c.acquire_fails) s.duplication.script = {std::unexpected(Error::message("gone"))};
    s.duplication.map_fails = c.map_fails;
    ASSERT_TRUE(s.source.grab(at(1s))) << c.name;
    EXPECT_EQ(s.take(), c.first) << c.name;
    EXPECT_EQ(s.lines, std::vector<std::string>{c.line}) << c.name;
    EXPECT_FALSE(s.source.uses_duplication()) << c.name;
    ASSERT_TRUE(s.source.grab(at(5s))) << c.name;
    EXPECT_EQ(s.take(), Log{"gdi"}) << c.name;
    s.gdi_fails = true;
    const auto failed = s.source.grab(at(6s));
    ASSERT_FALSE(failed) << c.name;
    EXPECT_EQ(failed.error().text(), "The copy failed.");
    EXPECT_EQ(s.lines.size(), 1u) << c.name;
  }
}

TEST(CaptureSource, WithoutADuplicationGdiReadsEveryFrame) {
  Source s(false);
  ASSERT_TRUE(s.source.grab(at(1s)));
  EXPECT_EQ(s.take(), Log{"gdi"});
  EXPECT_FALSE(s.source.uses_duplication());
}

TEST(AcquireFrame, TheFirstFrameOfTheSetUp) {
  const struct {
    const char* name;
    bool present;
    Result<Acquired> acquired;
    Result<bool> expected;
    Log log;
  } cases[] = {
      {"new", true, Acquired::NewFrame, true, {"acquire 300"}},
      {"time-out", true, Acquired::Timeout, false, {"acquire 300"}},
      {"lost", true, Acquired::AccessLost, false, {"acquire 300", "drop"}},
      {"failed",
       true,
       std::unexpected(Error::message("x")),
       std::unexpected(Error::message("x")),
       {"acquire 300"}},
      {"no duplication", false, Acquired::NewFrame, false, {}},
  };
  for (const auto& c : cases) {
    ScriptedDuplication d;
    d.present = c.present;
    d.script = {c.acquired};
    EXPECT_EQ(acquire_frame(d, 300), c.expected) << c.name;
    EXPECT_EQ(d.log, c.log) << c.name;
  }
}

}  // namespace
}  // namespace tessivo

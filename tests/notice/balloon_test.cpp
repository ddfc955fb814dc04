#include "notice/balloon.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf.h"

namespace tessivo {
namespace {

TEST(Balloon, FieldsKeepAtMostOneUnitLessThanTheirCapacity) {
  EXPECT_EQ(units_for_field("Tessivo", kTipCapacity), u"Tessivo");
  EXPECT_EQ(units_for_field(std::string(63, 'a'), kBalloonTitleCapacity).size(), 63u);
  EXPECT_EQ(units_for_field(std::string(64, 'a'), kBalloonTitleCapacity).size(), 63u);
  EXPECT_EQ(units_for_field(std::string(300, 'a'), kBalloonTextCapacity).size(), 255u);
  EXPECT_EQ(units_for_field("abc", 0), u"");
}

TEST(Balloon, CutFallsBetweenTheTwoUnitsOfASurrogatePair) {
  // 62 letters, then U+1F600 (two units): only its high surrogate fits the title.
  const std::string title = std::string(62, 'x') + "\xF0\x9F\x98\x80" + "tail";
  const std::u16string units = units_for_field(title, kBalloonTitleCapacity);
  ASSERT_EQ(units.size(), 63u);
  EXPECT_EQ(units[61], u'x');
  EXPECT_EQ(units[62], char16_t{0xD83D});
}

TEST(Balloon, FlagsFollowTheKindAndTheLargeIcon) {
  struct Case {
    bool is_error;
    bool has_large_icon;
    std::uint32_t flags;
    bool uses_large_icon;
  } cases[] = {
      {true, true, kBalloonWarning, false},
      {true, false, kBalloonWarning, false},
      {false, true, kBalloonUser | kBalloonNoSound | kBalloonLargeIcon, true},
      {false, false, kBalloonInfo | kBalloonNoSound, false},
  };
  for (const Case& c : cases) {
    const BalloonFields f = balloon_fields("T", "x", c.is_error, c.has_large_icon);
    EXPECT_EQ(f.flags, c.flags) << c.is_error << c.has_large_icon;
    EXPECT_EQ(f.uses_large_icon, c.uses_large_icon) << c.is_error << c.has_large_icon;
    // Only errors sound.
    EXPECT_EQ((f.flags & kBalloonNoSound) == 0, c.is_error);
  }
}

TEST(Balloon, LongTitleAndTextAreCutInTheFieldsButWholeInTheLine) {
  const std::string title(70, 'T'), text(300, 'x');
  const BalloonFields f = balloon_fields(title, text, true, false);
  EXPECT_EQ(f.title.size(), 63u);
  EXPECT_EQ(f.text.size(), 255u);
  EXPECT_EQ(notice_line(title, text), title + ": " + text + "\n");
  EXPECT_EQ(notice_line("Screenshot saved", "C:\\a.png"), "Screenshot saved: C:\\a.png\n");
}

}  // namespace
}  // namespace tessivo

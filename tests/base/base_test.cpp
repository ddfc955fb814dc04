#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "base/rect.h"
#include "base/ui_cell.h"
#include "base/unique.h"
#include "tessivo_test_embedded.h"

namespace tessivo {
namespace {

TEST(Error, DisplayTexts) {
  EXPECT_EQ(Error::message("No selection").text(), "No selection");
  EXPECT_EQ(Error::os(2, "The system cannot find the file specified.\r\n").text(),
            "The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(Error::platform(static_cast<int32_t>(0x80004005u), "Unspecified error\r\n").text(),
            "Unspecified error (0x80004005)");
  EXPECT_EQ(Error::platform(static_cast<int32_t>(0x8007000Eu), "").text(), "0x8007000E");
  EXPECT_EQ(Error::platform(0, "").text(), "0x00000000");
  EXPECT_EQ(Error::os(5, "Access denied.").code(), 5u);
  EXPECT_EQ(Error::os(5, "Access denied.").kind(), Error::Kind::Os);
  EXPECT_EQ(Error::message("x").with_context("Saving failed").text(), "Saving failed: x");
}

TEST(IntRect, SizesAndIntersections) {
  const IntRect r{-10, -5, 30, 15};
  EXPECT_EQ(r.width(), 40);
  EXPECT_EQ(r.height(), 20);
  EXPECT_TRUE(r.contains(-10, -5));
  EXPECT_FALSE(r.contains(30, 0));  // right and bottom are exclusive
  EXPECT_FALSE(r.contains(0, 15));
  EXPECT_EQ(r.intersection({0, 0, 100, 100}), (IntRect{0, 0, 30, 15}));
  EXPECT_TRUE(r.intersection({30, 0, 40, 10}).is_empty());  // touching edges share nothing
  EXPECT_FALSE(r.intersects({30, 0, 40, 10}));
  const IntRect widest{INT32_MIN, 0, INT32_MAX, 1};
  EXPECT_EQ(widest.width(), int64_t{UINT32_MAX});
}

struct CountingTraits {
  using type = int;
  static inline std::vector<int> closed;
  static int invalid() { return -1; }
  static void close(int v) { closed.push_back(v); }
};

TEST(Unique, ClosesOnceWhateverTheOwnershipPath) {
  CountingTraits::closed.clear();
  {
    Unique<CountingTraits> a(1);
    Unique<CountingTraits> b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    Unique<CountingTraits> c(2);
    c = std::move(b);             // closes 2, takes 1
    *c.put() = 3;                 // closes 1, receives 3
    Unique<CountingTraits> d(4);
    EXPECT_EQ(d.release(), 4);    // released: never closed
  }
  EXPECT_EQ(CountingTraits::closed, (std::vector<int>{2, 1, 3}));
}

struct Tracked {
  static inline int drops = 0;
  int value;
  explicit Tracked(int v) : value(v) {}
  Tracked(Tracked&& o) noexcept : value(o.value) { o.value = 0; }
  Tracked& operator=(Tracked&&) = default;
  ~Tracked() {
    if (value) ++drops;
  }
};

TEST(UiCell, NestedBorrowIsRefused) {
  UiCell<Tracked> cell;
  EXPECT_EQ(cell.borrow().error(), BorrowError::Empty);
  ASSERT_TRUE(cell.replace(Tracked(7)).has_value());
  {
    auto outer = cell.borrow();
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ((*outer)->value, 7);
    EXPECT_EQ(cell.borrow().error(), BorrowError::Busy);
    EXPECT_EQ(cell.take().error(), BorrowError::Busy);
    EXPECT_EQ(cell.replace(Tracked(8)).error(), BorrowError::Busy);
  }
  EXPECT_TRUE(cell.borrow().has_value());  // free again after the guard ends
}

TEST(UiCell, TakeHandsTheValueToTheCallerToDrop) {
  Tracked::drops = 0;
  UiCell<Tracked> cell;
  ASSERT_TRUE(cell.replace(Tracked(1)).has_value());
  auto old = cell.replace(Tracked(2));
  ASSERT_TRUE(old.has_value());
  EXPECT_EQ((*old)->value, 1);
  old = {};
  EXPECT_EQ(Tracked::drops, 1);
  {
    auto taken = cell.take();
    ASSERT_TRUE(taken.has_value() && taken->has_value());
    EXPECT_FALSE(cell.has_value());
  }
  EXPECT_EQ(Tracked::drops, 2);
}

TEST(Embedded, FilesKeepTheirExactBytes) {
  const auto empty = test_embedded::find("tests/base/fixtures/empty.bin");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  const auto all = test_embedded::find("tests/base/fixtures/all-bytes.bin");
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 768u);
  for (std::size_t i = 0; i < all->size(); ++i) {
    ASSERT_EQ(static_cast<unsigned char>((*all)[i]), i % 256) << "at " << i;
  }
  EXPECT_FALSE(test_embedded::find("tests/base/fixtures/missing.bin").has_value());
  EXPECT_FALSE(test_embedded::find("").has_value());
  const auto files = test_embedded::files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_LT(files[0].path, files[1].path);
}

}  // namespace
}  // namespace tessivo

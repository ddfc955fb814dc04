// Counts every allocation of this test executable through a replaced global operator new,
// to show that looking texts up in a built slot allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "annotation/tool.h"
#include "language_scope.h"
#include "text/text.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

void* allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// The replacements allocate with malloc, so free is their proper partner.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tessivo {
namespace {

struct Counted {
  Counted() {
    allocations.store(0);
    counting.store(true);
  }
  std::size_t stop() {
    counting.store(false);
    return allocations.load();
  }
};

TEST(Lookup, BuiltSlotAllocatesNothing) {
  const Language de = test::code("de");
  test::LanguageScope german(de);
  ASSERT_NE(translations_of(de), nullptr);  // built before counting starts

  Counted counted;
  const std::string_view hit = translate(de, "Ask Google");
  const std::string_view miss = translate(de, "a text the document lacks");
  const std::string_view current = translate("Translate");
  const auto found = find_translation("Search by image in Google");
  const auto absent = find_translation("a text the document lacks");
  const std::string_view english = translate(0, "Ask Google");
  const std::string_view tool = tool_name(Tool::MagicPencil);
  const std::size_t made = counted.stop();

  EXPECT_EQ(made, 0u);
  // The lookups really found their texts (a miss would allocate nothing either).
  EXPECT_EQ(hit, "Google fragen");
  EXPECT_EQ(miss, "a text the document lacks");
  EXPECT_EQ(current, "Übersetzen");
  EXPECT_EQ(found, std::optional<std::string_view>("Mit Bild bei Google suchen"));
  EXPECT_FALSE(absent);
  EXPECT_EQ(english, "Ask Google");
  EXPECT_EQ(tool, "Zauberstift");
}

TEST(Lookup, CounterSeesAllocations) {
  Counted counted;
  void* p = ::operator new(16);  // a call, which the compiler may not leave out
  const std::size_t made = counted.stop();
  ::operator delete(p);
  EXPECT_EQ(made, 1u);
}

}  // namespace
}  // namespace tessivo

#include "hotkey/upper_case.h"

#include <algorithm>
#include <cstdint>

namespace tessivo {
namespace {

struct CaseRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t stride;
};
struct CaseSpecial {
  char32_t from;
  char32_t to[3];
};

#include "hotkey/upper_case_table.inc"

}  // namespace

std::u32string upper_case(char32_t c) {
  const auto special =
      std::lower_bound(std::begin(case_specials), std::end(case_specials), c,
                       [](const CaseSpecial& s, char32_t v) { return s.from < v; });
  if (special != std::end(case_specials) && special->from == c) {
    std::u32string out;
    for (const char32_t u : special->to) {
      if (u != 0) out += u;
    }
    return out;
  }
  // The last run that starts at or before c.
  const auto after = std::upper_bound(std::begin(case_runs), std::end(case_runs), c,
                                      [](char32_t v, const CaseRun& r) { return v < r.first; });
  if (after != std::begin(case_runs)) {
    const CaseRun& run = *(after - 1);
    if (c <= run.last && (c - run.first) % run.stride == 0)
      return std::u32string(1, static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta));
  }
  return std::u32string(1, c);
}

}  // namespace tessivo

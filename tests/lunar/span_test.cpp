/*
 * Checks how years turn into lunation numbers and how a span of them is walked. A table of year
 * pairs goes through span_of_years, a second test pins year_to_lunation at values where the last
 * bit matters, and a third records the order of the calls for_each_syzygy makes.
 */
#include "lunar/span.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace vantaris {
namespace {

struct span_case {
  std::int16_t first_year;
  std::int16_t last_year;
  std::int32_t k_first;
  // Counted from the start of the year after last_year: 1901 expects 24, from 2 * 12.3685 =
  // 24.737.
  std::int32_t k_last;
};

// Truncation toward zero lowers the lunation after 1900 and raises it before.
constexpr span_case span_cases[] = {
    {2000, 2000, 1236, 1249},   {1900, 1900, 0, 12},          {1899, 1899, -12, 0},
    {1901, 1901, 12, 24},       {0, 0, -23500, -23487},       {-2000, 4000, -48237, 25986},
    {3900, 3900, 24737, 24749}, {-100, -100, -24737, -24724}, {-101, -101, -24749, -24737},
    {3899, 3899, 24724, 24737}, {4000, 4000, 25973, 25986},   {-2000, -2000, -48237, -48224},
};

TEST(SpanOfYears, LunationsOfASpan) {
  for (const auto& c : span_cases) {
    SCOPED_TRACE(testing::Message() << c.first_year << ".." << c.last_year);
    const lunation_span span = span_of_years(c.first_year, c.last_year);
    EXPECT_EQ(span.k_first, c.k_first);
    EXPECT_EQ(span.k_last, c.k_last);
  }
}

TEST(YearToLunation, DoublePrecisionProduct) {
  EXPECT_EQ(year_to_lunation(1900.0), 0.0);
  EXPECT_EQ(year_to_lunation(1899.0), -12.3685);
  // Within 2e-12 of a whole lunation; in double precision it reaches it.
  EXPECT_GE(year_to_lunation(3900.0), 24737.0);
  EXPECT_LE(year_to_lunation(-100.0), -24737.0);
}

TEST(ForEachSyzygy, NewMoonThenFullMoonOfEachLunation) {
  std::vector<std::pair<std::int32_t, std::int16_t>> visited;
  // k_last itself is not visited: {-1, 2} gives -1, 0 and 1, so adjoining spans can share a
  // boundary number without repeating it.
  for_each_syzygy({-1, 2},
                  [&](std::int32_t k, std::int16_t phase) { visited.emplace_back(k, phase); });
  const std::vector<std::pair<std::int32_t, std::int16_t>> expected = {{-1, 0}, {-1, 2}, {0, 0},
                                                                       {0, 2},  {1, 0},  {1, 2}};
  EXPECT_EQ(visited, expected);
}

}  // namespace
}  // namespace vantaris
